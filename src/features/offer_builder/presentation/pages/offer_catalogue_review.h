#pragma once
// The upkeep of the text blocks: imported blocks wait here until staff correct and release them;
// new blocks are written and old ones deactivated here.
#include "core/widgets/form/form_binding.h"
#include "features/offer_builder/data/models/offer_block_model.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppBar;
class CardListView;
class OfferBuilderCubit;
class QLabel;
class QPushButton;
class SearchField;
class SwitchButton;

class OfferCatalogueReview : public QWidget
{
    Q_OBJECT
public:
    explicit OfferCatalogueReview(std::shared_ptr<OfferBuilderCubit> cubit, QWidget *parent = nullptr);

    void rebuild();
    // The block dialog for that block, or for a new one.
    class OfferBlockDialog *edit(std::optional<OfferBlockModel> block);

    AppBar *appBar() const { return m_bar; }
    CardListView *list() const { return m_list; }
    SwitchButton *unreviewedSwitch() const { return m_switch; }
    QString switchText() const;
    QList<OfferBlockModel> listed() const { return m_listed; }

Q_SIGNALS:
    // The back button was pressed.
    void closeRequested();

private:
    std::shared_ptr<OfferBuilderCubit> m_cubit;
    AppBar *m_bar;
    SearchField *m_search;
    SwitchButton *m_switch;
    QLabel *m_switchLabel;
    CardListView *m_list;
    QString m_query;
    bool m_unreviewedOnly = true;
    QList<OfferBlockModel> m_listed;
};

// Shows the review page over the whole window of `from` until its back button closes it (or
// `from` goes away); `onClosed` runs then.
OfferCatalogueReview *openCatalogueReview(QWidget *from, std::shared_ptr<OfferBuilderCubit> cubit,
                                          std::function<void()> onClosed = {});

// Corrects and releases one block, writes a new one or deactivates one. Opened with open().
class OfferBlockDialog : public QDialog
{
    Q_OBJECT
public:
    OfferBlockDialog(std::shared_ptr<OfferBuilderCubit> cubit, std::optional<OfferBlockModel> block,
                     QWidget *parent = nullptr);

    // By form field name: text, category, unit, price, taxRate.
    TextFormField *field(const QString &name) const;
    DropdownFormField *kindField() const { return m_kind; }
    QPushButton *releaseButton() const { return m_release; }
    QPushButton *deactivateButton() const { return m_deactivate; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString errorText() const;
    bool isSaving() const { return m_saving; }

    // What "Geprüft und freigeben" writes, from the fields as they stand.
    OfferBlockValues releasedValues() const;

private:
    void showKind();
    void setSaving(bool saving);
    void showError(const QString &text);
    QCoro::Task<> release();
    QCoro::Task<> deactivate();

    std::shared_ptr<OfferBuilderCubit> m_cubit;
    QString m_id;
    FormBinding<OfferBlockValues> m_binding;
    Form *m_form;
    DropdownFormField *m_kind;
    TextFormField *m_unit;
    TextFormField *m_price;
    TextFormField *m_tax;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_deactivate = nullptr;
    QPushButton *m_release;
    bool m_saving = false;
};
