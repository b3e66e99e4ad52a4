#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class PdfPages;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A finished PDF shown in place: its pages one under another, as wide as the preview allows but
// no wider than maxPageWidth, with "Drucken" and "Speichern unter …" under the given file name.
// Page format and orientation are the document's own. The pages are drawn as pictures on this
// thread: a preview holds a receipt or an offer of a few pages.
class PdfPreview : public QWidget
{
    Q_OBJECT
public:
    explicit PdfPreview(QWidget *parent = nullptr, int maxPageWidth = 0);
    ~PdfPreview() override;

    // Throws PdfServiceError for bytes that are no readable PDF; the preview then stays empty.
    void setPdf(const QByteArray &pdf, const QString &fileName);
    QByteArray pdf() const { return m_pdf; }
    QString fileName() const { return m_fileName; }
    int pageCount() const;
    // The pictures of the pages as shown now.
    QList<QLabel *> pages() const { return m_pages; }

    QPushButton *printButton() const { return m_print; }
    QPushButton *saveButton() const { return m_save; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void clear();
    void drawPages();
    int pageWidth() const;

    QByteArray m_pdf;
    QString m_fileName;
    int m_maxPageWidth;
    int m_drawnWidth = 0;
    bool m_redrawQueued = false;
    std::unique_ptr<PdfPages> m_document; // while a document is shown
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QList<QLabel *> m_pages;
    QPushButton *m_print;
    QPushButton *m_save;
};
