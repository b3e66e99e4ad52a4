// The status rules of container bookings, held by the server so that a stale page or a second
// user cannot apply a change the stored status no longer allows. A booking is accepted or declined
// only while it is pending; nothing moves it back. Unknown stored texts count as pending, as the
// program reads them.

const STATUSES = ["pending", "accepted", "declined"];
const readStatus = (text) => (STATUSES.includes(text) ? text : "pending");

const refuse = (message) => {
  throw new BadRequestError(message, { status: new ValidationError("validation_booking_status", message) });
};

module.exports = {
  // record: the values as they will be stored; original: the stored ones (null for a new record).
  checkStatusChange: (record, original) => {
    if (record.collection().name !== "container_bookings" || original === null) return;
    const before = readStatus(original.getString("status"));
    const after = readStatus(record.getString("status"));
    if (before === "pending") {
      if (after === "accepted" && record.getString("assigned_container") === "") {
        refuse("Eine Buchung kann nur mit einem zugewiesenen Container angenommen werden.");
      }
      return;
    }
    if (after === before) {
      // a second accept would swap the container of an accepted booking behind the first one's back
      if (before === "accepted" && record.getString("assigned_container") !== original.getString("assigned_container")) {
        refuse("Die Buchung wurde bereits angenommen; ihr Container kann nicht mehr gewechselt werden.");
      }
      return;
    }
    if (before === "declined") {
      refuse(after === "accepted"
        ? "Die Buchung wurde bereits abgelehnt und kann nicht mehr angenommen werden."
        : "Eine abgelehnte Buchung kann nicht wieder geöffnet werden.");
    }
    refuse(after === "declined"
      ? "Die Buchung wurde bereits angenommen und kann nicht mehr abgelehnt werden."
      : "Eine angenommene Buchung kann nicht wieder geöffnet werden.");
  },

  // A container is held by an accepted booking until that booking's end date has passed (or for
  // good when it has none); a second booking cannot be accepted with it meanwhile.
  checkContainerFree: (dao, record, original) => {
    if (record.getString("status") !== "accepted") return;
    const container = record.getString("assigned_container");
    if (container === "") return;
    if (original !== null && original.getString("status") === "accepted" &&
        original.getString("assigned_container") === container) return;
    const today = new Date();
    const day = [today.getFullYear(), String(today.getMonth() + 1).padStart(2, "0"),
      String(today.getDate()).padStart(2, "0")].join("-");
    const holders = dao.findRecordsByExpr("container_bookings",
      $dbx.exp("[[status]] = 'accepted' AND [[assigned_container]] = {:container} AND [[id]] != {:id} AND " +
        "([[end_date]] = '' OR [[end_date]] >= {:day})", { container, id: record.id, day }));
    if (holders.length === 0) return;
    let name = container;
    try {
      name = dao.findRecordById("containers", container).getString("identifier") || container;
    } catch (_) {
      // the relation check of the save reports a missing container
    }
    throw new BadRequestError(`Der Container ${name} ist bereits einer anderen angenommenen Buchung zugeteilt.`,
      { assigned_container: new ValidationError("validation_container_held",
        `Der Container ${name} ist bereits einer anderen angenommenen Buchung zugeteilt.`) });
  },
};
