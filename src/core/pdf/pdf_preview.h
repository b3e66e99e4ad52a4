#pragma once
#include <QByteArray>
#include <QString>
#include <QWidget>

class QBuffer;
class QPdfDocument;
class QPdfView;
class QPushButton;

// A finished PDF shown in place: its pages one under another, no wider than maxPageWidth, with
// "Drucken" and "Speichern unter …" under the given file name. Page format and orientation are
// the document's own.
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

    QPdfView *view() const { return m_view; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *saveButton() const { return m_save; }

private:
    void clear();

    QByteArray m_pdf;
    QByteArray m_bytes; // what the buffer reads
    QString m_fileName;
    QBuffer *m_buffer;
    QPdfDocument *m_document;
    QPdfView *m_view;
    QPushButton *m_print;
    QPushButton *m_save;
};
