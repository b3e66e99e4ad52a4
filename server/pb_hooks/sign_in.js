// The settings and helpers of signing in: the staff's codes by mail and the server administrators'
// password sign-in. Settings are environment variables of the server, with these defaults (test
// servers shorten them). Load with require(`${__hooks}/sign_in.js`).

const OTP_DEFAULT_TTL_SECONDS = 5 * 60;
const OTP_DEFAULT_MAX_REQUESTS = 5;
const OTP_DEFAULT_REQUEST_WINDOW_SECONDS = 15 * 60;

const positiveSetting = (name, fallback) => {
  const value = Number($os.getenv(name));
  return Number.isFinite(value) && value > 0 ? value : fallback;
};

module.exports = {
  OTP_MAX_ATTEMPTS: 5,
  // failed password sign-ins of the server's administrators within the window
  ADMIN_SIGN_IN_MAX_PER_IDENTITY: 10,
  ADMIN_SIGN_IN_MAX_PER_ADDRESS: 20,
  ADMIN_SIGN_IN_WINDOW_MS: 15 * 60 * 1000,

  // lifetime of a sign-in code
  otpTtlMs: () => positiveSetting("OTP_TTL_SECONDS", OTP_DEFAULT_TTL_SECONDS) * 1000,
  // code requests allowed per address within the window
  otpMaxRequests: () => Math.floor(positiveSetting("OTP_MAX_REQUESTS", OTP_DEFAULT_MAX_REQUESTS)),
  otpRequestWindowMs: () => positiveSetting("OTP_REQUEST_WINDOW_SECONDS", OTP_DEFAULT_REQUEST_WINDOW_SECONDS) * 1000,

  // the stored form of a date field, for comparisons in SQL ("2024-05-01 10:20:30.123Z")
  storedDate: (ms) => new Date(ms).toISOString().replace("T", " "),

  // keyed hash of a code: the user's token key is a per-user secret that also changes with the password
  hashCode: (code, secret) => $security.hs256(code, secret),

  // A span of time as a mail says it: "5 Minuten", "1 Minute", "30 Sekunden".
  germanDuration: (ms) => {
    const seconds = Math.max(1, Math.round(ms / 1000));
    if (seconds % 60 === 0) return seconds === 60 ? "1 Minute" : `${seconds / 60} Minuten`;
    return seconds === 1 ? "1 Sekunde" : `${seconds} Sekunden`;
  },
};
