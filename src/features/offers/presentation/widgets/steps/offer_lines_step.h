#pragma once
#include <QWidget>

class LineItemEditor;

// The step "Positionen": the line editor.
class OfferLinesStep : public QWidget
{
    Q_OBJECT
public:
    explicit OfferLinesStep(QWidget *parent = nullptr);

    LineItemEditor *editor() const { return m_editor; }

private:
    LineItemEditor *m_editor;
};
