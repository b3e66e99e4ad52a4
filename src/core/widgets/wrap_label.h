#pragma once
#include <QLabel>

// A word-wrapped label that remembers its height for the last few widths until its text, font,
// style or margins change. Qt's label shapes its text anew on every height query, and a long list
// asks every label again whenever one of them changes.
class WrapLabel : public QLabel
{
public:
    explicit WrapLabel(const QString &text = {}, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Known {
        int width = -1;
        int height = 0;
    };
    mutable QString m_knownText;
    mutable Known m_known[3];
    mutable int m_next = 0;
};
