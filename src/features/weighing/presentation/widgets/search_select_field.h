#pragma once
#include "core/widgets/form/form_field.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QToolButton;

struct SearchSelectItem {
    QVariant value; // the entry's id
    QString text;   // what the field and its list show for the entry
};

// Picks one entry of a list by typing part of its text. While the editor has the focus, a panel
// under it offers the entries whose text contains the typed text (any case), in list order. The
// field reports only picked entries: a text that is no pick fails validation.
//
// The panel is a child of the window, not a window of its own, so the editor keeps the focus
// while the operator types; it follows the field when a scroll area or layout moves it.
class SearchSelectField : public FormField
{
    Q_OBJECT
public:
    static constexpr int maxMatches = 40;
    static constexpr int panelHeight = 220;

    SearchSelectField(const QString &key, const QString &label, bool required, QWidget *parent = nullptr);
    ~SearchSelectField() override;

    // Entries in the order to show.
    void setItems(QList<SearchSelectItem> items);
    // The screen's pick, null QVariant for none; the text follows after the current frame (queued),
    // unless the new pick is none while the field has the focus; compared by value.
    void setSelected(const QVariant &value);
    QVariant selected() const { return m_selected; }
    QVariant value() const override { return m_selected; }
    bool isRequired() const { return m_required; }

    QLineEdit *lineEdit() const { return m_line; }
    QToolButton *clearButton() const { return m_clear; }
    // The rows the drop-down offers now.
    QStringList matchTexts() const;
    // The drop-down panel (for tests).
    QWidget *popup() const;

Q_SIGNALS:
    // The picked entry's value, or a null QVariant when the pick is dropped (edited text, cleared).
    // Not emitted by setSelected.
    void picked(const QVariant &value);

protected:
    void applyValue(const QVariant &value) override;
    QWidget *control() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int indexOf(const QVariant &value) const;
    QString textOf(const QVariant &value) const;
    void showSelectedText();
    void userEdited(const QString &text);
    void clearPick();
    void pickRow(int row);
    void setPick(const QVariant &value);
    void refreshMatches();
    void updatePanel();
    void hidePanel();
    void placePanel();
    void fillList();
    void watchAncestors();
    void unwatchAncestors();
    bool handleKey(QKeyEvent *event);

    bool m_required;
    QList<SearchSelectItem> m_items;
    QStringList m_lowerTexts; // the items' texts in lower case, for matching
    QList<int> m_matches;     // indexes into m_items
    QVariant m_selected;
    QLineEdit *m_line;
    QToolButton *m_clear;
    QPointer<QListWidget> m_panel; // lives in the window while open; deleted with the field
    QList<QPointer<QWidget>> m_watched;
    bool m_dismissed = false; // closed by Escape or a pick until the operator types or asks again
    bool m_listStale = true;
};
