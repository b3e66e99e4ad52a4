#pragma once
// The "WIEGESCHEIN" of a weighing visit as a PDF: the receipt the record server stored at checkout
// (an offer's weighing checkout), laid out for the driver and the scale operator to sign.
#include "features/shared/data/models/offer_model.h"

#include <QByteArray>
#include <QString>

class WeighingReceipt
{
public:
    WeighingReceipt() = delete;

    // The PDF bytes. Reads only the offer's weighing checkout, lines and totals; the font files
    // are read from fontDir on every call. Nothing awaits, so it returns at once.
    // Throws FormatError without a weighing checkout, JsonTypeError or FormatError for a receipt
    // that cannot be laid out, PdfAssetError for a missing font file.
    static QByteArray build(const OfferModel &offer, const QString &fontDir = {});
};
