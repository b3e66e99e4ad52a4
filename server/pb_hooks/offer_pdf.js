// The offer as a text-only A4 PDF: Helvetica in WinAnsi encoding (umlauts, ß and € print), a header
// with number or "Entwurf", the client's address, the rows with section subtotals, the totals by
// VAT rate; as many pages as the rows need. Returns the bytes as an array of numbers 0..255.
// Load with require(`${__hooks}/offer_pdf.js`) inside each handler.

const PAGE_WIDTH = 595;
const PAGE_HEIGHT = 842;
const LEFT = 50;
const RIGHT = PAGE_WIDTH - 50;
const TOP = PAGE_HEIGHT - 50;
const BOTTOM = 60;

// Helvetica advance widths (per 1000 units) of the printable ASCII characters, from space on.
const ASCII_WIDTHS = [
  278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // space../
  556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0..?
  1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @..O
  667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // P.._
  333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // `..o
  556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, // p..~
];
// Bold widths differ little for this purpose; a factor keeps right-aligned bold text inside the page.
const BOLD_FACTOR = 1.06;

// WinAnsi codes of the characters beyond Latin-1 that German texts use.
const WIN_ANSI = {
  "€": 0x80, "‚": 0x82, "„": 0x84, "…": 0x85, "‘": 0x91, "’": 0x92, "“": 0x93, "”": 0x94, "•": 0x95,
  "–": 0x96, "—": 0x97, "™": 0x99,
};
const EXTRA_WIDTHS = {
  0x80: 556, 0x82: 222, 0x84: 333, 0x85: 1000, 0x91: 222, 0x92: 222, 0x93: 333, 0x94: 333, 0x95: 350,
  0x96: 556, 0x97: 1000, 0x99: 1000, 0xc4: 667, 0xd6: 778, 0xdc: 722, 0xe4: 556, 0xf6: 556, 0xfc: 556,
  0xdf: 611, 0xb2: 333, 0xb3: 333, 0xb0: 400, 0xa0: 278, 0xd7: 584,
};

// One character as its WinAnsi code; what the font cannot show becomes "?".
const codeOf = (ch) => {
  const cp = ch.codePointAt(0);
  if (cp >= 0x20 && cp <= 0x7e) return cp;
  if (cp >= 0xa0 && cp <= 0xff) return cp;
  if (WIN_ANSI[ch] !== undefined) return WIN_ANSI[ch];
  if (cp === 0x09) return 0x20;
  return 0x3f;
};
const encode = (text) => Array.from(String(text), codeOf);

const unitsOf = (code) => (code >= 0x20 && code <= 0x7e ? ASCII_WIDTHS[code - 0x20] : EXTRA_WIDTHS[code] || 556);
const scaled = (units, size, bold) => (units * size / 1000) * (bold ? BOLD_FACTOR : 1);

const widthOf = (text, size, bold) => {
  let units = 0;
  for (const code of encode(text)) units += unitsOf(code);
  return scaled(units, size, bold);
};

// Lines of at most `width` points; words longer than a line are cut, each piece as long as fits
// (at least one character). Every character is measured once, so a long word costs linear time.
const wrap = (text, width, size, bold) => {
  const fits = (units) => scaled(units, size, bold) <= width;
  const space = unitsOf(0x20);
  const lines = [];
  for (const paragraph of String(text).replace(/\r\n?/g, "\n").split("\n")) {
    let line = "";
    let lineUnits = 0;
    for (const word of paragraph.split(/\s+/).filter((w) => w !== "")) {
      const chars = Array.from(word);
      const widths = chars.map((ch) => unitsOf(codeOf(ch)));
      let wordUnits = widths.reduce((sum, w) => sum + w, 0);
      let start = 0;
      if (!fits(wordUnits)) {
        if (line !== "") {
          lines.push(line);
          line = "";
          lineUnits = 0;
        }
        while (!fits(wordUnits)) {
          let end = start + 1;
          let units = widths[start];
          while (end < chars.length && fits(units + widths[end])) units += widths[end++];
          lines.push(chars.slice(start, end).join(""));
          wordUnits -= units;
          start = end;
        }
      }
      const rest = start === 0 ? word : chars.slice(start).join("");
      if (line === "") {
        line = rest;
        lineUnits = wordUnits;
      } else if (fits(lineUnits + space + wordUnits)) {
        line = `${line} ${rest}`;
        lineUnits += space + wordUnits;
      } else {
        lines.push(line);
        line = rest;
        lineUnits = wordUnits;
      }
    }
    lines.push(line);
  }
  return lines;
};

// German number forms: 1.234,56 and quantities with up to three decimals.
const grouped = (digits) => digits.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
// amounts in cents, rounded as the totals are
const euro = (amount) => {
  const rounded = require(`${__hooks}/offer_builder_lib.js`).money(amount);
  const cents = Math.round(Math.abs(rounded) * 100);
  const whole = String(Math.floor(cents / 100));
  const text = `${grouped(whole)},${String(cents % 100).padStart(2, "0")} €`;
  return rounded < 0 && cents > 0 ? `-${text}` : text;
};
// unit prices keep up to four decimals, so that 0,335 € is not shown as 0,34 €
const unitPrice = (price) => {
  const fixed = Math.abs(price).toFixed(4).replace(/0{1,2}$/, "");
  const [whole, fraction] = fixed.split(".");
  return `${price < 0 && Number(fixed) !== 0 ? "-" : ""}${grouped(whole)},${fraction} €`;
};
const decimal = (value, places) => {
  const fixed = Math.abs(value).toFixed(places).replace(/\.?0+$/, "");
  const [whole, fraction] = fixed.split(".");
  const text = grouped(whole) + (fraction ? `,${fraction}` : "");
  return value < 0 && fixed !== "0" ? `-${text}` : text;
};
const germanDate = (stored) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(stored || ""));
  return m ? `${m[3]}.${m[2]}.${m[1]}` : "";
};

// Text operators collected per page.
class Pages {
  constructor() {
    this.pages = [];
    this.newPage();
  }

  newPage() {
    this.ops = [];
    this.pages.push(this.ops);
    this.y = TOP;
  }

  // Makes room for `height` points, opening a new page when needed; true when it did.
  need(height) {
    if (this.y - height >= BOTTOM) return false;
    this.newPage();
    return true;
  }

  text(x, y, text, size, bold) {
    const bytes = encode(text).map((code) => {
      const ch = String.fromCharCode(code);
      return ch === "(" || ch === ")" || ch === "\\" ? `\\${ch}` : ch;
    }).join("");
    this.ops.push(`BT /${bold ? "F2" : "F1"} ${size} Tf ${x.toFixed(2)} ${y.toFixed(2)} Td (${bytes}) Tj ET`);
  }

  right(x, y, text, size, bold) {
    this.text(x - widthOf(text, size, bold), y, text, size, bold);
  }

  line(x1, y1, x2, y2) {
    this.ops.push(`${x1.toFixed(2)} ${y1.toFixed(2)} m ${x2.toFixed(2)} ${y2.toFixed(2)} l S`);
  }
}

// Columns of the row table: number, quantity, unit, text, unit price, amount.
const COL = { number: LEFT, quantity: LEFT + 62, unit: LEFT + 68, text: LEFT + 110, price: RIGHT - 75, amount: RIGHT };
const TEXT_WIDTH = COL.price - 70 - COL.text;
const SIZE = 9;
const LEAD = 12;

const tableHead = (pages) => {
  const y = pages.y;
  pages.text(COL.number, y, "Pos.", SIZE, true);
  pages.right(COL.quantity, y, "Menge", SIZE, true);
  pages.text(COL.unit, y, "Einheit", SIZE, true);
  pages.text(COL.text, y, "Leistung", SIZE, true);
  pages.right(COL.price, y, "Einzelpreis", SIZE, true);
  pages.right(COL.amount, y, "Betrag", SIZE, true);
  pages.line(LEFT, y - 4, RIGHT, y - 4);
  pages.y -= LEAD + 6;
};

// Lines of a block, kept on one page when they fit there; a new page repeats the table head.
const block = (pages, lines, first, withHead) => {
  const height = lines.length * LEAD;
  if (height <= (TOP - BOTTOM) / 2 && pages.need(height) && withHead) tableHead(pages);
  lines.forEach((text, i) => {
    if (pages.need(LEAD) && withHead) tableHead(pages);
    first(pages.y, i, text);
    pages.y -= LEAD;
  });
};

// offer: {number, date, title, client: [lines], site, introduction, remark, rows, draft}
const render = (offer) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  const pages = new Pages();
  pages.text(LEFT, pages.y, offer.heading || "Angebot", 20, true);
  pages.right(RIGHT, pages.y, offer.draft ? "Entwurf" : `Nr. ${offer.number}`, 12, true);
  pages.y -= 18;
  if (offer.date) pages.right(RIGHT, pages.y, `Datum: ${offer.date}`, 10, false);
  pages.y -= 10;
  for (const line of offer.client) {
    pages.text(LEFT, pages.y, line, 10, false);
    pages.y -= 13;
  }
  if (offer.site) {
    pages.y -= 4;
    for (const line of wrap(`Baustelle: ${offer.site}`, RIGHT - LEFT, 10, false)) {
      pages.text(LEFT, pages.y, line, 10, false);
      pages.y -= 13;
    }
  }
  pages.y -= 12;
  if (offer.title) {
    for (const line of wrap(offer.title, RIGHT - LEFT, 13, true)) {
      pages.need(17);
      pages.text(LEFT, pages.y, line, 13, true);
      pages.y -= 17;
    }
    pages.y -= 4;
  }
  if (offer.introduction) {
    block(pages, wrap(offer.introduction, RIGHT - LEFT, 10, false), (y, i, t) => pages.text(LEFT, y, t, 10, false), false);
    pages.y -= 8;
  }

  pages.need(3 * LEAD);
  tableHead(pages);
  const rows = offer.rows;
  let openSection = -1;
  const closeSection = () => {
    if (openSection < 0) return;
    const label = `Zwischensumme ${rows[openSection].text.split("\n")[0]}`.trim();
    if (pages.need(LEAD + 4)) tableHead(pages);
    pages.line(COL.price - 40, pages.y + LEAD - 3, RIGHT, pages.y + LEAD - 3);
    pages.text(COL.text, pages.y, label.length > 70 ? `${label.slice(0, 69)}…` : label, SIZE, true);
    pages.right(COL.amount, pages.y, euro(rules.sectionNet(rows, openSection)), SIZE, true);
    pages.y -= LEAD + 6;
    openSection = -1;
  };
  rows.forEach((row, index) => {
    const number = String(index + 1);
    if (row.kind === "section") {
      closeSection();
      openSection = index;
      pages.y -= 4;
      if (pages.need(2 * LEAD)) tableHead(pages);
      block(pages, wrap(row.text, COL.amount - COL.text, 10, true), (y, i, t) => {
        if (i === 0) pages.text(COL.number, y, number, SIZE, true);
        pages.text(COL.text, y, t, 10, true);
      }, true);
      pages.y -= 2;
      return;
    }
    if (row.kind !== "position") {
      block(pages, wrap(row.text, COL.amount - COL.text, SIZE, false), (y, i, t) => {
        if (i === 0) pages.text(COL.number, y, number, SIZE, false);
        pages.text(COL.text, y, t, SIZE, false);
      }, true);
      pages.y -= 4;
      return;
    }
    const text = row.optional ? `Bei Bedarf: ${row.text}` : row.text;
    const amount = euro(rules.rowNet(row));
    block(pages, wrap(text, TEXT_WIDTH, SIZE, false), (y, i, t) => {
      if (i === 0) {
        pages.text(COL.number, y, number, SIZE, false);
        pages.right(COL.quantity, y, decimal(row.quantity, 3), SIZE, false);
        pages.text(COL.unit, y, row.unit.length > 8 ? row.unit.slice(0, 8) : row.unit, SIZE, false);
        pages.right(COL.price, y, row.price === null ? "—" : unitPrice(row.price), SIZE, false);
        pages.right(COL.amount, y, row.optional ? `(${amount})` : amount, SIZE, false);
      }
      pages.text(COL.text, y, t, SIZE, false);
    }, true);
    pages.y -= 4;
  });
  closeSection();

  const sum = rules.totals(rows);
  const totalLines = [["Nettobetrag", euro(sum.net), false]];
  for (const entry of sum.byRate) totalLines.push([`zzgl. ${decimal(entry.rate, 2)} % MwSt.`, euro(entry.tax), false]);
  totalLines.push(["Gesamtbetrag", euro(sum.gross), true]);
  pages.y -= 6;
  pages.need(totalLines.length * 14 + 8);
  pages.line(COL.price - 100, pages.y + 10, RIGHT, pages.y + 10);
  for (const [label, value, bold] of totalLines) {
    pages.text(COL.price - 100, pages.y, label, 10, bold);
    pages.right(COL.amount, pages.y, value, 10, bold);
    pages.y -= 14;
  }
  if (rows.some((r) => r.kind === "position" && r.optional)) {
    pages.y -= 4;
    pages.need(LEAD);
    pages.text(LEFT, pages.y, "Positionen „Bei Bedarf“ sind in den Summen nicht enthalten.", 8, false);
    pages.y -= LEAD;
  }
  if (offer.remark) {
    pages.y -= 8;
    block(pages, wrap(offer.remark, RIGHT - LEFT, 10, false), (y, i, t) => pages.text(LEFT, y, t, 10, false), false);
  }
  const count = pages.pages.length;
  pages.pages.forEach((ops, i) => {
    const footer = `Seite ${i + 1} von ${count}`;
    const bytes = encode(footer).map((code) => String.fromCharCode(code)).join("");
    ops.push(`BT /F1 8 Tf ${(RIGHT - widthOf(footer, 8, false)).toFixed(2)} 30 Td (${bytes}) Tj ET`);
  });
  return write(pages.pages);
};

// The file around the page contents; every string in it holds one byte per character.
const write = (pageOps) => {
  const objects = [];
  const pageIds = pageOps.map((_, i) => 5 + 2 * i);
  objects[1] = "<</Type/Catalog/Pages 2 0 R>>";
  objects[2] = `<</Type/Pages/Kids[${pageIds.map((id) => `${id} 0 R`).join(" ")}]/Count ${pageIds.length}>>`;
  objects[3] = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>";
  objects[4] = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica-Bold/Encoding/WinAnsiEncoding>>";
  pageOps.forEach((ops, i) => {
    const stream = `0.5 w\n${ops.join("\n")}\n`;
    objects[pageIds[i]] = `<</Type/Page/Parent 2 0 R/MediaBox[0 0 ${PAGE_WIDTH} ${PAGE_HEIGHT}]` +
      `/Resources<</Font<</F1 3 0 R/F2 4 0 R>>>>/Contents ${pageIds[i] + 1} 0 R>>`;
    objects[pageIds[i] + 1] = `<</Length ${stream.length}>>stream\n${stream}endstream`;
  });
  const out = [];
  const put = (s) => {
    for (let i = 0; i < s.length; i++) out.push(s.charCodeAt(i) & 0xff);
  };
  put("%PDF-1.4\n");
  out.push(0x25, 0xe2, 0xe3, 0xcf, 0xd3, 0x0a);
  const offsets = [];
  for (let id = 1; id < objects.length; id++) {
    offsets[id] = out.length;
    put(`${id} 0 obj\n${objects[id]}\nendobj\n`);
  }
  const xref = out.length;
  let tail = `xref\n0 ${objects.length}\n0000000000 65535 f \n`;
  for (let id = 1; id < objects.length; id++) tail += `${String(offsets[id]).padStart(10, "0")} 00000 n \n`;
  tail += `trailer\n<</Size ${objects.length}/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF\n`;
  put(tail);
  return out;
};

// The offer record with its client and site as the PDF shows them; number "" renders the draft.
const offerPdf = (dao, record, number) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  const find = (collection, id) => {
    if (!id) return null;
    try {
      return dao.findRecordById(collection, id);
    } catch (_) {
      return null;
    }
  };
  const address = (r) => {
    const street = [r.getString("street"), r.getString("house_number")].filter((s) => s !== "").join(" ");
    const city = [r.getString("postal_code"), r.getString("city")].filter((s) => s !== "").join(" ");
    return [street, city].filter((s) => s !== "");
  };
  const client = find("clients", record.getString("client"));
  const clientLines = [];
  if (client) {
    const company = client.getString("company_name");
    if (company !== "") clientLines.push(company);
    if (client.getString("name") !== "" && client.getString("name") !== company) clientLines.push(client.getString("name"));
    clientLines.push(...address(client));
  }
  const site = find("construction_sites", record.getString("construction_site"));
  const siteText = site ? [site.getString("nickname"), ...address(site)].filter((s) => s !== "").join(", ") : "";
  let date = germanDate(record.getString("voucher_date"));
  if (date === "") date = germanDate(require(`${__hooks}/office_clock.js`).officeToday());
  return render({
    draft: number === "", number, date, title: record.getString("title"), client: clientLines, site: siteText,
    introduction: record.getString("introduction"), remark: record.getString("remark"),
    rows: rules.storedRows(record),
  });
};

module.exports = { render, offerPdf };
