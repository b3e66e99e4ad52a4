/*
 * Builds a frameless yes-or-no dialog on a rounded, shadowed surface and delivers its answer
 * either to a callback or as an awaitable task. The constructor makes the widgets and ties the
 * buttons to accept and reject; the two ask forms differ in how the result gets back to the
 * caller. askDelete is the task form with fixed German wording and the destructive role.
 */
#include "core/widgets/confirm_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/literal_text.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>

ConfirmDialog::ConfirmDialog(QWidget *parent, const QString &title, const QString &text,
                             const QString &confirmLabel, const QString &cancelLabel, ButtonRole confirmRole)
    : AnswerOnceDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);
    // The window is larger than the surface drawn in it; without this the margin around it would
    // be an opaque box instead of showing the shadow.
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
    // Names and other texts may contain markup characters; as plain text they appear as typed.
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(24);
    m_title->setFont(titleFont);

    m_text = new QLabel(text, surface);
    m_text->setObjectName(QStringLiteral("dialogText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    // A hidden label takes no room in the layout, so a dialog with only a title has no hole in it.
    m_text->setVisible(!text.isEmpty());

    m_cancel = new QPushButton(withoutMnemonic(cancelLabel), surface);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("variant", "text");
    m_cancel->setAccessibleName(cancelLabel);
    m_confirm = new QPushButton(withoutMnemonic(confirmLabel), surface);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    setButtonRole(m_confirm, confirmRole);
    m_confirm->setAccessibleName(confirmLabel);
    // Escape also ends in reject, so it counts the same as this button.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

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
    // With the 24 px margins on both sides the dialog is at least 328 px wide, and the surface
    // stops growing at 560.
    surface->setMinimumWidth(280);
    surface->setMaximumWidth(560);
    // Space or Return pressed without reading then cancels instead of confirming.
    m_cancel->setFocus();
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
    // Hooked up before the dialog opens, so the answer has somewhere to go. An empty function is
    // allowed and leaves the answer to whoever uses the returned dialog.
    if (onAnswer)
        whenAnswered(
            dialog, nullptr, [](ConfirmDialog &) { return true; }, std::move(onAnswer));
    // open() returns at once; the caller goes on before there is an answer.
    dialog->open();
    return dialog;
}

QString ConfirmDialog::irreversible()
{
    // A sentence for callers to put into their text; askDelete does not add it.
    return QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden.");
}

QCoro::Task<bool> ConfirmDialog::askDelete(QWidget *parent, QString text)
{
    // Without a callback argument this picks the task form below.
    return ask(parent, QStringLiteral("Wirklich löschen?"), std::move(text), QStringLiteral("Löschen"),
               QStringLiteral("Abbrechen"), ButtonRole::Destructive);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget *parent, QString title, QString text, QString confirmLabel,
                                     QString cancelLabel, ButtonRole confirmRole)
{
    // The dialog is not opened here, unlike in the callback form; it goes to awaitAnswer as built.
    return awaitAnswer(new ConfirmDialog(parent, title, text, confirmLabel, cancelLabel, confirmRole));
}
