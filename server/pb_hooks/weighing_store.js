// A weighing's records as the station keeps them: the visit it belongs to, the stock movement it
// stands for, and the receipt map of weighings. Load with require(`${__hooks}/weighing_store.js`).

const { readStatus } = require(`${__hooks}/weighing_calc.js`);
const { find } = require(`${__hooks}/records.js`);

// The stock movement a weighing stands for (always in tonnes), or null when it moves no stock:
// open and cancelled weighings, and quantities in units that are no weight.
const stockOf = (record) => {
  const status = readStatus(record.getString("status"));
  if (status !== "completed" && status !== "invoiced") return null;
  let tonnes;
  if (record.getString("measurement_mode") === "quantity") {
    const unit = record.getString("quantity_unit");
    if (unit === "t") tonnes = record.getFloat("quantity");
    else if (unit === "kg") tonnes = record.getFloat("quantity") / 1000;
    else return null;
  } else {
    tonnes = record.getFloat("net_weight");
  }
  const sale = record.getString("direction") === "sale";
  return {
    material_name: record.getString("material_name"),
    bulk_goods_price: record.getString("material"),
    quantity_tons: sale ? -tonnes : tonnes,
    quantity: sale ? -tonnes : tonnes,
    quantity_unit: "t",
    transaction_type: sale ? "weighing_sale" : "weighing_intake",
    weighing_record: record.id,
  };
};

// Brings the weighing's own movement (the one whose weighing_record is this weighing) in line with
// the weighing: created, changed in place, or deleted when the weighing no longer moves stock. A new
// movement takes the weighing's id; any other movement is never touched. Run inside the write's
// transaction.
const syncStock = (dao, record) => {
  const wanted = stockOf(record);
  const own = dao.findRecordsByExpr("inventory_transactions", $dbx.hashExp({ weighing_record: record.id }));
  let movement = own.length > 0 ? own[0] : null;
  if (wanted === null) {
    for (const m of own) dao.deleteRecord(m);
    return;
  }
  if (!movement) {
    movement = new Record(dao.findCollectionByNameOrId("inventory_transactions"));
    // an id taken by another movement (kept from before ids were kept apart) leaves the id to the server
    if (find(dao, "inventory_transactions", record.id) === null) movement.setId(record.id);
  }
  for (const [key, value] of Object.entries(wanted)) movement.set(key, value);
  dao.saveRecord(movement);
};

const weighingOf = (dao, id) => {
  const record = find(dao, "weighing_records", id);
  if (!record) throw new NotFoundError("Die Wiegung wurde nicht gefunden.");
  return record;
};
const isoOf = (stored) => (stored ? String(stored).replace(" ", "T") : null);

const sessionOf = (record) => record.getString("weighing_session") || record.id;
const visitOf = (dao, record) => {
  const session = record.getString("weighing_session");
  const list = session === "" ? [record]
    : dao.findRecordsByExpr("weighing_records", $dbx.hashExp({ weighing_session: session }));
  return list.sort((a, b) => {
    const ca = a.getString("created");
    const cb = b.getString("created");
    return ca < cb ? -1 : ca > cb ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
  });
};

const clientName = (client) => (client.getBool("is_company") && client.getString("company_name") !== ""
  ? client.getString("company_name") : client.getString("name"));
const addressOf = (r) => {
  const street = [r.getString("street"), r.getString("house_number")].filter((s) => s !== "").join(" ");
  const place = [r.getString("postal_code"), r.getString("ortsteil"), r.getString("city")].filter((s) => s !== "").join(" ");
  return [street, place].filter((s) => s !== "").join(", ");
};


// The receipt map of weighings (the program reads the same map from a receipt and a collective bill).
const receiptMap = (dao, client, weighings, lines, totals, own) => Object.assign({
  client_id: client.id,
  client_name: clientName(client),
  client_address: addressOf(client),
  client_email: client.getString("email") || null,
  total_net: totals.net,
  total_tax: totals.tax,
  total_gross: totals.gross,
  line_items: lines,
  records: weighings.map((r) => receiptRecord(dao, r)),
  record_ids: weighings.map((r) => r.id),
}, own);

const receiptRecord = (dao, r) => {
  const price = find(dao, "bulk_goods_prices", r.getString("material"));
  const site = find(dao, "construction_sites", r.getString("construction_site"));
  const siteText = r.getString("construction_site_text") || (site ? site.getString("nickname") || addressOf(site) : "");
  const entry = {
    material_name: r.getString("material_name"),
    direction: r.getString("direction") === "sale" ? "sale" : "intake",
    measurement_mode: r.getString("measurement_mode") || "weight",
    quantity: r.getFloat("quantity"),
    quantity_unit: r.getString("quantity_unit"),
    weight_in: r.getFloat("weight_in"),
    weight_in_time: isoOf(r.getString("weight_in_time")),
    weight_out: r.getFloat("weight_out"),
    weight_out_time: isoOf(r.getString("weight_out_time")),
    net_weight: r.getFloat("net_weight"),
  };
  if (price && price.getString("eak_number") !== "") entry.eak_number = price.getString("eak_number");
  if (siteText !== "") entry.construction_site = siteText;
  if (r.getString("notes").trim() !== "") entry.notes = r.getString("notes").trim();
  return entry;
};

// The records of the visit as the station shows them: oldest first, without cancelled ones.
const shownVisit = (dao, record) => visitOf(dao, record).filter((r) => r.getString("status") !== "cancelled");

module.exports = {
  stockOf, syncStock, weighingOf, sessionOf, visitOf, shownVisit, clientName, receiptMap, addressOf,
};
