/*
 * Builds a window-modal dialog in one pass: title, back bar, preview and visible actions are
 * settled in the constructor, and showEvent then lays the dialog over its host window.
 */
#include "features/offer_builder/presentation/pages/offer_pdf_page.h"

#include "core/pdf/pdf_preview.h"
#include "core/pdf/pdf_service.h"
#include "core/widgets/app_bar.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OfferPdfPage::OfferPdfPage(QWidget *parent, const QByteArray &pdf, bool issued, const QString &fileName)
    : QDialog(parent), m_issued(issued)
{
    const QString title = issued ? u"Angebot"_s : u"Entwurf – Vorschau"_s;
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(title, this);
    m_bar->setBackAction([this] { close(); });
    column->addWidget(m_bar);
    m_preview = new PdfPreview(this, 900);
    column->addWidget(m_preview, 1);
    // Loading happens inside the constructor, so bytes that throw leave the caller with no dialog
    // to open.
    m_preview->setPdf(pdf, fileName);
    // a preview is only to be looked at
    m_preview->printButton()->setVisible(issued && PdfService::canPrint());
    m_preview->saveButton()->setVisible(issued);
    setAttribute(Qt::WA_DeleteOnClose);
}

void OfferPdfPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Taken at show time, so the dialog covers the host where it stands then; without a parent it
    // keeps its own geometry.
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr)
        setGeometry(host->geometry());
}
