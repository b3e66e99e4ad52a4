// The office's clock. Dates of the office's day (which prices apply, the year of a number) are read
// in the server's local time zone, which every starter sets to the office's (TZ, Europe/Berlin), so a
// server machine in UTC keeps the office's day. BRANTEL_TEST_NOW (an ISO-8601 instant) sets the clock
// for tests. Load with require(`${__hooks}/office_clock.js`).

const officeNow = () => {
  const fixed = Date.parse($os.getenv("BRANTEL_TEST_NOW"));
  return Number.isFinite(fixed) ? new Date(fixed) : new Date();
};

module.exports = {
  officeNow,
  // the office's date as yyyy-MM-dd
  officeToday: () => {
    const now = officeNow();
    return [now.getFullYear(), String(now.getMonth() + 1).padStart(2, "0"), String(now.getDate()).padStart(2, "0")]
      .join("-");
  },
  officeYear: () => officeNow().getFullYear(),
};
