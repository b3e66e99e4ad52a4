#include "core/widgets/confirm_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/literal_text.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <coroutine>

namespace
{

// Resumes the asking coroutine once the dialog has answered. The resumption is posted to the
// application so that it never runs inside the dialog's own event handling.
struct AnswerAwaiter {
    QPointer<ConfirmDialog> dialog;
    bool result = false;

    bool await_ready() const noexcept { return dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            dialog, &ConfirmDialog::answered, qApp,
            [this, handle](bool confirmed) {
                result = confirmed;
                QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
            },
            Qt::SingleShotConnection);
    }
    bool await_resume() const noexcept { return result; }
};

} // namespace

ConfirmDialog::ConfirmDialog(QWidget *parent, const QString &title, const QString &text,
                             const QString &confirmLabel, const QString &cancelLabel, ButtonRole confirmRole)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *surface = new QFrame(this);
    surface->setObjectName(QStringLiteral("dialogSurface"));
    surface->setAutoFillBackground(false);
    auto *shadow = new QGraphicsDropShadowEffect(surface);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    QColor shade = AppTheme::scheme().shadow;
    shade.setAlphaF(0.28f);
    shadow->setColor(shade);
    surface->setGraphicsEffect(shadow);

    m_title = new QLabel(title, surface);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(24);
    m_title->setFont(titleFont);

    m_text = new QLabel(text, surface);
    m_text->setObjectName(QStringLiteral("dialogText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setVisible(!text.isEmpty());

    m_cancel = new QPushButton(withoutMnemonic(cancelLabel), surface);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("variant", "text");
    m_cancel->setAccessibleName(cancelLabel);
    m_confirm = new QPushButton(withoutMnemonic(confirmLabel), surface);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    setButtonRole(m_confirm, confirmRole);
    m_confirm->setAccessibleName(confirmLabel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, this, [this](int result) { answer(result == QDialog::Accepted); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    auto *inner = new QVBoxLayout(surface);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->setSpacing(16);
    inner->addWidget(m_title);
    inner->addWidget(m_text);
    inner->addSpacing(8);
    inner->addLayout(buttons);

    // Room for the shadow around the rounded surface.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(surface);
    surface->setMinimumWidth(280);
    surface->setMaximumWidth(560);
    m_cancel->setFocus();
}

ConfirmDialog::~ConfirmDialog()
{
    // Whoever waits for the answer must not wait forever.
    if (!m_answered) {
        m_answered = true;
        Q_EMIT answered(false);
    }
}

void ConfirmDialog::answer(bool confirmed)
{
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT answered(confirmed);
    deleteLater();
}

QString ConfirmDialog::title() const
{
    return m_title->text();
}

QString ConfirmDialog::text() const
{
    return m_text->text();
}

ConfirmDialog *ConfirmDialog::ask(QWidget *parent, const QString &title, const QString &text,
                                  const QString &confirmLabel, const QString &cancelLabel,
                                  ButtonRole confirmRole, std::function<void(bool)> onAnswer)
{
    auto *dialog = new ConfirmDialog(parent, title, text, confirmLabel, cancelLabel, confirmRole);
    if (onAnswer) {
        connect(dialog, &ConfirmDialog::answered, qApp, [onAnswer = std::move(onAnswer)](bool confirmed) {
            QTimer::singleShot(0, qApp, [onAnswer, confirmed] { onAnswer(confirmed); });
        });
    }
    dialog->QDialog::open();
    return dialog;
}

QString ConfirmDialog::irreversible()
{
    return QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden.");
}

QCoro::Task<bool> ConfirmDialog::askDelete(QWidget *parent, QString text)
{
    return ask(parent, QStringLiteral("Wirklich löschen?"), std::move(text), QStringLiteral("Löschen"),
               QStringLiteral("Abbrechen"), ButtonRole::Destructive);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget *parent, QString title, QString text, QString confirmLabel,
                                     QString cancelLabel, ButtonRole confirmRole)
{
    ConfirmDialog *dialog = ask(parent, title, text, confirmLabel, cancelLabel, confirmRole, nullptr);
    AnswerAwaiter awaiter{dialog}; // a local: g++ 12 destroys a braced temporary in co_await twice
    const bool confirmed = co_await awaiter;
    co_return confirmed;
}
