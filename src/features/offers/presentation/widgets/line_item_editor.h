#pragma once
#include "features/articles/data/models/article_model.h"
#include "features/shared/data/models/line_item_model.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QWidget>

class DragGrip;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextFormField;

// One line as a card: name, quantity, unit and net unit price, the line's net total, a grip and a
// delete button. It stands for the line at its position; present() rewrites a field only when
// what it shows does not read as the line's value, so text being typed stays.
class LineItemCard : public QFrame
{
    Q_OBJECT
public:
    explicit LineItemCard(QWidget *parent = nullptr);

    void present(const LineItemModel &line);
    const LineItemModel &line() const { return m_line; }

    DragGrip *grip() const { return m_grip; }
    TextFormField *nameField() const { return m_name; }
    TextFormField *quantityField() const { return m_quantity; }
    TextFormField *unitField() const { return m_unit; }
    TextFormField *priceField() const { return m_price; }
    QLabel *totalLabel() const { return m_total; }
    QToolButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void edited(const LineItemModel &line);
    void deleteRequested();

private:
    void nameEdited();
    void quantityEdited();
    void unitEdited();
    void priceEdited();

    LineItemModel m_line;
    bool m_writing = false;
    DragGrip *m_grip;
    TextFormField *m_name;
    QToolButton *m_delete;
    TextFormField *m_quantity;
    TextFormField *m_unit;
    TextFormField *m_price;
    QLabel *m_total;
};

// The articles to take a line from, in a sheet over the lower part of the window. Answers once
// and deletes itself.
class ArticlePickSheet : public QDialog
{
    Q_OBJECT
public:
    ArticlePickSheet(QWidget *parent, QList<ArticleModel> articles);

    QListWidget *list() const { return m_list; }
    void pick(int row);

Q_SIGNALS:
    void picked(const ArticleModel &article);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<ArticleModel> m_articles;
    QListWidget *m_list;
};

// The editable lines of a document. It keeps no list beyond what it shows: every change goes out
// as the whole new list through linesChanged, and the host hands it back with setLines. Lines are
// moved by dragging their grip or with Alt+Up / Alt+Down from inside their card.
class LineItemEditor : public QWidget
{
    Q_OBJECT
public:
    explicit LineItemEditor(QWidget *parent = nullptr);

    void setLines(const QList<LineItemModel> &lines);
    void setArticles(const QList<ArticleModel> &articles);
    const QList<LineItemModel> &lines() const { return m_lines; }

    QList<LineItemCard *> cards() const { return m_cards; }
    QPushButton *articleButton() const { return m_fromArticle; }
    QPushButton *freeLineButton() const { return m_freeLine; }
    QWidget *emptyCard() const { return m_empty; }
    QWidget *totalsCard() const { return m_totals; }
    QLabel *netLabel() const { return m_net; }
    QLabel *grossLabel() const { return m_gross; }
    // The open "Aus Artikel" sheet, if any.
    ArticlePickSheet *articleSheet() const { return m_sheet; }

    void openArticles();
    // What a drop of the line at from into the gap before gap does.
    void dropLine(int from, int gap);

Q_SIGNALS:
    void linesChanged(const QList<LineItemModel> &lines);
    // Right before linesChanged, for hosts that keep something beside each line: which line went
    // where. A changed value of a line has none of these.
    void lineRemoved(int index);
    void lineMoved(int from, int to);
    void lineAppended();

private:
    void change(const QList<LineItemModel> &lines);
    int indexOf(const QObject *card) const;
    void moveFocused(int steps);
    void startDrag(LineItemCard *card);
    void dragTo(QPoint globalPos);
    void drop(QPoint globalPos);
    void endDrag();
    int dropSlot(QPoint globalPos) const;

    QList<LineItemModel> m_lines;
    QList<ArticleModel> m_articles;
    QList<LineItemCard *> m_cards;
    QPushButton *m_fromArticle;
    QPushButton *m_freeLine;
    QFrame *m_empty;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rowsLayout;
    QFrame *m_dropMarker;
    QFrame *m_totals;
    QLabel *m_net;
    QLabel *m_gross;
    LineItemCard *m_dragged = nullptr;
    ArticlePickSheet *m_sheet = nullptr;
};
