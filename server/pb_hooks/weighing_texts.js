// The weighing station's refusals and the texts that more than one of its modules gives. Load with
// require(`${__hooks}/weighing_texts.js`).

const MSG = {
  idOfMovement: "Unter dieser Kennung gibt es bereits eine Lagerbewegung.",
  idOfWeighing: "Unter dieser Kennung gibt es bereits eine Wiegung.",
  weight: "Bitte ein gültiges Fahrzeuggewicht größer als 0 eingeben.",
  equal: "Beide Gewichte sind gleich. Es wurde keine Materialbewegung gemessen.",
  flatRate: "Die gewogene Menge überschreitet die Pauschale. Bitte den Tonnenpreis auswählen.",
  priceMismatch: "Der Materialpreis passt nicht zur ermittelten Wiegung.",
  quantity: "Bitte eine gültige Menge und einen gültigen Materialpreis eingeben.",
  priceChanged: "Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen.",
  noPrice: "Kein gültiger Gewichtspreis für Material, Kunde und Richtung. Bitte Material erneut auswählen.",
  client: "Bitte einen Kunden aus der Liste auswählen.",
  site: "Bitte eine Baustelle dieses Kunden auswählen.",
  plate: "Bitte ein Kennzeichen eingeben.",
  conflict: require(`${__hooks}/refusals.js`).DATABASE_REFUSALS.weighingChanged.text,
  snapshotMissing: "Gespeicherter Preis fehlt. Diese ältere Wiegung muss vor der Abrechnung geprüft werden.",
  openVisit: "Bitte zuerst alle Wiegungen dieser Einfahrt abschließen.",
  sameClient: "Die Wiegungen müssen zum selben Kunden und Fahrzeug gehören.",
  cash: "Der simulierte Barbetrag muss mindestens dem Gesamtbetrag entsprechen.",
  otherWeighing: "Unter dieser Kennung gibt es bereits eine andere Wiegung.",
};

module.exports = {
  MSG,
  fail: (message) => {
    throw new BadRequestError(message);
  },
  // a weighing changed since the caller read it, or an id or key that names something else
  conflict: (message) => {
    throw new ApiError(409, message || MSG.conflict);
  },
};
