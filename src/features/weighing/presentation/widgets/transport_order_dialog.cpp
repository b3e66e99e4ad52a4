/*
 * Loads the imported transport orders and lets the operator pick one from a searchable list.
 * pickTransportOrder() waits for the cubit, reports a failure as a notice on the parent and
 * otherwise opens the dialog. The dialog does not block: the choice comes back later through
 * onTaken, at most once, and closing without a choice calls nothing.
 */
#include "features/weighing/presentation/widgets/transport_order_dialog.h"

#include "core/state/cubit.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/notices.h"
#include "core/widgets/search_field.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// Returns as soon as the dialog is open, so the handlers hold copies of the orders and the
// callback instead of references to the parameters. The dialog deletes itself when closed.
void showOrders(QWidget *parent, const QList<TransportOrderModel> &orders,
                std::function<void(TransportOrderModel)> onTaken)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->resize(650, 420);
    QVBoxLayout *layout = dialogColumn(dialog, u"Importierte Transportaufträge"_s);
    auto *search = new SearchField(u"Kunde, Auftragsnummer oder Adresse suchen"_s);
    layout->addWidget(search);
    auto *list = new QListWidget;
    list->setAccessibleName(u"Transportaufträge"_s);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideRight);
    layout->addWidget(list, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *closeButton = stepparts::button(u"Schließen"_s, {}, "text");
    row->addWidget(closeButton);
    layout->addLayout(row);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);

    auto fill = [list, orders](const QString &query) {
        list->clear();
        for (int i = 0; i < orders.size(); ++i) {
            const auto &order = orders.at(i);
            if (!weighingflow::transportOrderMatches(order.values, query))
                continue;
            auto *item = new QListWidgetItem(order.externalNumber + u" · "_s + order.clientName + u'\n' +
                                             order.address + u'\n' + order.containerDescription + u" · "_s +
                                             order.vehicleName);
            // Stores the position in the full list, since filtering shifts the rows. If a query
            // leaves orders 2 and 5, rows 0 and 1 carry 2 and 5.
            item->setData(Qt::UserRole, i);
            list->addItem(item);
        }
    };
    // Fills the list once by hand, because the search field reports later edits only.
    fill({});
    QObject::connect(search, &SearchField::textChanged, list, [fill](const QString &query) { fill(query); });
    // Held by shared pointer because each connection below gets its own copy of the handler, and
    // both copies must see the same flag.
    auto taken = std::make_shared<bool>(false);
    QPointer<QWidget> owner(parent);
    // One click can raise both the clicked and the activated signal, depending on the platform.
    // The flag lets the first one through and drops the second, so an order is not taken over
    // twice.
    auto take = [owner, dialog, orders, taken, onTaken](QListWidgetItem *item) {
        if (*taken || !item)
            return;
        *taken = true;
        // The index is read while the item is still in use, before the dialog closes.
        const int index = item->data(Qt::UserRole).toInt();
        dialog->accept();
        // The dialog is closed first, then the order is handed over if the parent still exists.
        if (owner)
            onTaken(orders.at(index));
    };
    // Activation covers the keyboard, the click signal covers a single mouse click on desktops
    // where that does not activate an item.
    QObject::connect(list, &QListWidget::itemActivated, dialog, take);
    QObject::connect(list, &QListWidget::itemClicked, dialog, take);
    dialog->open();
    search->setFocus();
}

} // namespace

QCoro::Task<> pickTransportOrder(QWidget *parent, WeighingFormCubit &cubit,
                                 std::function<void(TransportOrderModel)> onTaken)
{
    // The parent may be destroyed during the wait; it is checked before both the notice and the
    // dialog.
    QPointer<QWidget> self(parent);
    const auto holder = cubit.shared_from_this(); // the visit may close while the orders are read
    QList<TransportOrderModel> orders;
    // The try block covers the loading alone, so an exception from building the dialog is not
    // reported as a failed load.
    try {
        auto loaded = co_await cubit.transportOrders();
        orders = std::move(loaded);
    } catch (...) {
        const QString failure = refusalText(std::current_exception());
        if (self)
            Notices::show(self, u"Aufträge konnten nicht geladen werden: "_s + failure, NoticeKind::Error);
        co_return;
    }
    if (self)
        showOrders(self, orders, std::move(onTaken));
}
