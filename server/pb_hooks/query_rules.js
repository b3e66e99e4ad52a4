// What a caller's filter, sort and expand may name. The server joins whatever they name, whatever
// the rules of the joined collection say, so a filter that names a collection or field the caller
// cannot read tells its values one comparison at a time. For every caller but the server's
// administrator, each name must be a field the caller may read: a relation or a back-relation
// (`<collection>_via_<field>`) only into a collection whose list and view rules the caller passes as a
// whole (a rule that depends on the row, such as "only one's own", passes nobody here), and an
// account's e-mail only for those who manage the accounts.

const MESSAGE = (name) => `Die Abfrage nennt „${name}“, das Sie nicht lesen dürfen.`;
const MALFORMED = "Die Abfrage ist nicht lesbar.";

const MACROS = ["@now", "@second", "@minute", "@hour", "@weekday", "@day", "@month", "@year",
  "@todayStart", "@todayEnd", "@monthStart", "@monthEnd", "@yearStart", "@yearEnd", "@random", "@rowid"];
const REQUEST_VALUES = ["@request.method", "@request.context"];
const REQUEST_MAPS = ["@request.query.", "@request.headers.", "@request.data."];
const SYSTEM_FIELDS = ["id", "created", "updated"];
const AUTH_FIELDS = ["username", "verified", "emailVisibility"];

const refuse = (name) => {
  throw new BadRequestError(MESSAGE(name));
};

// The names a filter expression uses, in the way the server's own scanner splits it: quoted texts
// ('…' and "…", where only a backslash before the closing quote escapes it) are skipped, numbers are
// digits and dots, and a name is a run of letters, digits, "_", ".", ":", "@" and "#" that does not
// start with a digit.
const namesIn = (text) => {
  const names = [];
  const isStart = (ch) => /[A-Za-z_@#]/.test(ch) || ch.charCodeAt(0) > 0x7f;
  const isPart = (ch) => /[A-Za-z0-9_.:@#]/.test(ch) || ch.charCodeAt(0) > 0x7f;
  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === "'" || ch === '"') {
      let j = i + 1;
      for (; j < text.length; j++) {
        if (text[j] === "\\" && text[j + 1] === ch) j++;
        else if (text[j] === ch) break;
      }
      if (j >= text.length) throw new BadRequestError(MALFORMED);
      i = j + 1;
    } else if (/[0-9]/.test(ch)) {
      while (i < text.length && /[0-9.]/.test(text[i])) i++;
    } else if (isStart(ch)) {
      let j = i + 1;
      while (j < text.length && isPart(text[j])) j++;
      names.push(text.slice(i, j));
      i = j;
    } else {
      i++;
    }
  }
  return names.filter((name) => !["true", "false", "null"].includes(name));
};

// Whether a rule is decided by the caller alone: it names nothing but @request values.
const callerOnly = (rule) => namesIn(rule).every((name) => name.startsWith("@request.") ||
  MACROS.includes(name));

const makeCaller = (info) => {
  const passes = new Map(); // rule -> decided once per request
  const pass = (rule) => {
    if (rule === null || rule === undefined) return false;
    if (rule === "") return true;
    if (!passes.has(rule)) {
      // a rule of the caller alone is evaluated on the caller's own account row
      let result = false;
      if (info.authRecord && callerOnly(rule)) {
        try {
          result = $app.dao().canAccessRecord(info.authRecord, info, rule);
        } catch (_) {
          result = false;
        }
      }
      passes.set(rule, result);
    }
    return passes.get(rule);
  };
  return {
    readsAll: (collection) => pass(collection.listRule) && pass(collection.viewRule),
    manages: (collection) => pass(collection.authOptions().manageRule),
  };
};

const findCollection = (name) => {
  try {
    return $app.dao().findCollectionByNameOrId(name);
  } catch (_) {
    return null;
  }
};

// Walks a dotted name from `collection`, refusing `whole` at the first step the caller may not take.
const walk = (caller, collection, segments, whole) => {
  let current = collection;
  for (let i = 0; i < segments.length; i++) {
    const name = segments[i].split(":")[0];
    const last = i === segments.length - 1;
    if (SYSTEM_FIELDS.includes(name) || (current.isAuth() && AUTH_FIELDS.includes(name))) {
      if (!last) refuse(whole);
      return;
    }
    if (current.isAuth() && name === "email") {
      if (!last || !caller.manages(current)) refuse(whole);
      return;
    }
    const field = current.schema.getFieldByName(name);
    if (field) {
      if (field.type === "json") return; // the rest is a path inside the value
      if (last) return;
      if (field.type !== "relation") refuse(whole);
      const target = findCollection(field.options.collectionId);
      if (!target || !caller.readsAll(target)) refuse(whole);
      current = target;
      continue;
    }
    const via = name.match(/^(.+)_via_(.+)$/);
    if (via) {
      const source = findCollection(via[1]);
      const back = source ? source.schema.getFieldByName(via[2]) : null;
      if (!back || back.type !== "relation" || back.options.collectionId !== current.id ||
        !caller.readsAll(source)) {
        refuse(whole);
      }
      current = source;
      continue;
    }
    refuse(whole);
  }
};

// One name of a filter or sort.
const checkName = (caller, collection, name) => {
  if (MACROS.includes(name) || REQUEST_VALUES.includes(name)) return;
  if (REQUEST_MAPS.some((prefix) => name.startsWith(prefix))) return;
  if (name.startsWith("@request.auth.")) {
    // the caller's own values; going on from them would join another collection
    if (name.slice("@request.auth.".length).includes(".")) refuse(name);
    return;
  }
  if (name.startsWith("@collection.")) {
    const [target, ...rest] = name.slice("@collection.".length).split(".");
    const joined = findCollection(target.split(":")[0]);
    if (!joined || rest.length === 0 || !caller.readsAll(joined)) refuse(name);
    walk(caller, joined, rest, name);
    return;
  }
  if (name.startsWith("@") || name.startsWith("#")) refuse(name);
  walk(caller, collection, name.split("."), name);
};

module.exports = {
  MALFORMED,
  MESSAGE,
  namesIn,

  // Refuses (400) the filter, sort and expand of a request on `collectionName`. `info` is the
  // request's info ($apis.requestInfo or a RequestInfo of the same caller).
  check: (info, collectionName, params) => {
    if (info.admin) return;
    const { filter, sort, expand } = params;
    if (!filter && !sort && !expand) return;
    const collection = findCollection(collectionName);
    if (!collection) return; // the server answers an unknown collection itself
    const caller = makeCaller(info);
    if (filter) {
      for (const name of namesIn(String(filter))) checkName(caller, collection, name);
    }
    if (sort) {
      for (const item of String(sort).split(",")) {
        const name = item.trim().replace(/^[-+]/, "");
        if (name !== "") checkName(caller, collection, name);
      }
    }
    if (expand) {
      for (const item of String(expand).split(",")) {
        const name = item.trim();
        if (name !== "") walk(caller, collection, name.split("."), name);
      }
    }
  },
};
