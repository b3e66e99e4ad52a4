// The lengths of texts as the office forms hold them, counted without spreading a long text (which
// takes minutes and gigabytes for megabytes in hook code). Load with require(`${__hooks}/texts.js`).

const SHORT_TEXT_MAX = 500;
const LONG_TEXT_MAX = 20000;
const LONG_TEXTS = ["notes", "admin_notes", "description", "introduction", "remark", "text", "review_notes",
  "sepa_mandat_notes"];

module.exports = {
  // the most characters a text field takes
  textMax: (name) => (LONG_TEXTS.includes(name) ? LONG_TEXT_MAX : SHORT_TEXT_MAX),

  // Whether a text has more than `max` characters (code points). A character is one or two UTF-16
  // units, so only a text between max and 2 * max units is counted, never a long one.
  longerThan: (text, max) => text.length > max && (text.length > 2 * max || [...text].length > max),

  // Bytes of a text in UTF-8, counted by the server's runtime (a loop over the text in hook code
  // takes seconds for a few megabytes); texts that cannot reach the limit are not converted.
  utf8Exceeds: (text, limit) => {
    if (text.length > limit) return true;
    if (text.length * 3 <= limit) return false;
    return $filesystem.fileFromBytes(text, "size").size > limit;
  },
};
