/*
 * Turns the several ways a dialog can end into one answered() signal, and passes that answer to a
 * waiting caller in two steps. The value is taken during the signal, while the dialog still
 * stands; the continuation runs from a zero timer, after the dialog's own handling has unwound.
 */
#include "core/widgets/answer_once_dialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

AnswerOnceDialog::AnswerOnceDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    connect(this, &QDialog::finished, this, [this](int result) { answer(result == QDialog::Accepted); });
}

AnswerOnceDialog::~AnswerOnceDialog()
{
    // Whoever waits must not wait forever; what the subclass held is gone by now.
    if (!m_answered) {
        m_answered = true;
        Q_EMIT answered(false);
    }
}

void AnswerOnceDialog::answer(bool given)
{
    if (m_answered)
        return;
    // Set before the signal, so that a slot which closes the dialog again finds it answered.
    m_answered = true;
    Q_EMIT answered(given);
    deleteLater();
}

void answer_detail::whenAnswered(AnswerOnceDialog *dialog, const QObject *context,
                                 std::function<void(bool)> take, std::function<void()> then)
{
    // Without a context the application object stands in, so the guard holds for as long as the
    // application does.
    QPointer<const QObject> guard(context ? context : qApp);
    QObject::connect(
        dialog, &AnswerOnceDialog::answered, qApp,
        [guard, take = std::move(take), then = std::move(then)](bool given) {
            take(given);
            QTimer::singleShot(0, qApp, [guard, then] {
                if (guard)
                    then();
            });
        },
        Qt::SingleShotConnection);
}
