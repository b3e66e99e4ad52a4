/*
 * Checks that a PDF's first page can be drawn as an image at a chosen resolution and that a PDF
 * can be written to disk. Both tests use a generated weighing receipt as input and expect failures
 * as PdfServiceError.
 */
#include "core/pdf/pdf_service.h"
#include "features/shared/data/models/offer_model.h"
#include "features/weighing/services/weighing_receipt.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// An offer with nothing set but a small receipt map, without any weighings, is enough to build a
// document.
QByteArray samplePdf()
{
    OfferModel offer;
    offer.weighingCheckout = QJsonObject{
        {u"receipt_number"_s, u"WS-1"_s},
        {u"created_at"_s, u"2025-02-03T13:07:00Z"_s},
        {u"records"_s, QJsonArray{}},
    };
    return WeighingReceipt::build(offer);
}

} // namespace

TEST(PdfService, FirstPageRastersAtTheAskedResolution)
{
    const QByteArray pdf = samplePdf();
    // At 72 dpi a point is one pixel; at 144 dpi the page doubles to 1190 × 1684.
    for (const double dpi : {72.0, 144.0}) {
        const QImage image = PdfService::renderFirstPage(pdf, dpi);
        // A4 is 595 × 842 points.
        EXPECT_NEAR(image.width(), 595 * dpi / 72, 1) << dpi;
        EXPECT_NEAR(image.height(), 842 * dpi / 72, 1) << dpi;
        // Not a blank page: the heading is drawn in black somewhere.
        bool dark = false;
        // Looks at every second pixel both ways and stops at the first dark one.
        for (int y = 0; y < image.height() && !dark; y += 2)
            for (int x = 0; x < image.width() && !dark; x += 2)
                dark = qGray(image.pixel(x, y)) < 64;
        EXPECT_TRUE(dark) << dpi;
    }
    EXPECT_TRUE(PdfService::canRaster());
    EXPECT_THROW(PdfService::renderFirstPage("no pdf at all"), PdfServiceError);
}

TEST(PdfService, WriteFileReplacesAndReportsAFolderThatIsNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Wiegeschein.pdf"_s);
    PdfService::writeFile(path, "old");
    const QByteArray pdf = samplePdf();
    // The longer content replaces the three bytes written before.
    PdfService::writeFile(path, pdf);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);

    // A plain file where the folder should be: refused even for the superuser.
    EXPECT_THROW(PdfService::writeFile(path + u"/inside.pdf"_s, pdf), PdfServiceError);
}
