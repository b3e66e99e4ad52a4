/*
 * Builds both sign-in steps once and then draws them from the cubit's state alone. Input goes
 * through submitEmail, submitCode, back and resend, which check it and start a step on the cubit;
 * the cubit's changed signal leads back to render. The page keeps no sign-in data of its own: the
 * address and the code's id are read from AuthOtpSent when needed. Field errors stay in labels
 * under the fields, while refusals by the server appear as notices.
 */
#include "features/auth/presentation/pages/login_page.h"

#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/notices.h"
#include "core/widgets/progress_spinner.h"
#include "features/auth/presentation/cubits/auth_cubit.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Starts hidden, because the hidden flag of these labels means that the field has no error. The
// property is a hook for the style sheet.
QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldError"));
    label->setProperty("errorText", true);
    label->hide();
    return label;
}

// An empty text clears the error by hiding the label, so callers need no separate call for it.
void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

LoginPage::LoginPage(std::shared_ptr<AuthCubit> cubit, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("loginPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the canvas fill the viewport, so the stretches can centre the column; a window too low
    // for the content scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *canvas = new QWidget(scroll);
    auto *centre = new QVBoxLayout(canvas);
    centre->addStretch(1);
    auto *column = new QWidget(canvas);
    column->setMaximumWidth(400);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    // The 1:100:1 stretch gives the column nearly the full width until it reaches its maximum of
    // 400. Beyond that the sides share the rest: in a row 1000 wide, about 300 each.
    row->addWidget(column, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    scroll->setWidget(canvas);

    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    auto *emblem = new QLabel(column);
    emblem->setObjectName(QStringLiteral("loginEmblem"));
    emblem->setAlignment(Qt::AlignHCenter);
    layout->addWidget(emblem);
    auto *title = new QLabel(QStringLiteral("Brantel"), column);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    // The text depends on the state and is set by render.
    m_subtitle = new QLabel(column);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setProperty("muted", true);
    layout->addWidget(m_subtitle);
    layout->addSpacing(16);

    // The order of the addWidget calls matters: index 0 is the e-mail step and index 1 the code
    // step, and both render and showsCodeStep rely on these numbers.
    m_steps = new QStackedWidget(column);
    layout->addWidget(m_steps);

    // e-mail step
    auto *emailStep = new QWidget(m_steps);
    auto *emailLayout = new QVBoxLayout(emailStep);
    emailLayout->setContentsMargins(0, 0, 0, 0);
    m_email = new QLineEdit(emailStep);
    m_email->setPlaceholderText(QStringLiteral("E-Mail"));
    m_email->setAccessibleName(QStringLiteral("E-Mail"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setMinimumHeight(48);
    emailLayout->addWidget(m_email);
    m_emailError = errorLabel(emailStep);
    emailLayout->addWidget(m_emailError);
    m_requestButton = new QPushButton(QStringLiteral("Code anfordern"), emailStep);
    m_requestButton->setProperty("variant", QStringLiteral("filled"));
    m_requestButton->setMinimumHeight(44);
    m_requestButton->setAccessibleName(QStringLiteral("Code anfordern"));
    emailLayout->addWidget(m_requestButton);
    // The stack is as tall as its taller step, so this stretch takes the spare height and keeps
    // the field and button at the top.
    emailLayout->addStretch(1);
    m_steps->addWidget(emailStep);

    // code step
    auto *codeStep = new QWidget(m_steps);
    auto *codeLayout = new QVBoxLayout(codeStep);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    m_code = new QLineEdit(codeStep);
    m_code->setPlaceholderText(QStringLiteral("Einmalcode"));
    m_code->setAccessibleName(QStringLiteral("Einmalcode"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setMinimumHeight(48);
    codeLayout->addWidget(m_code);
    m_codeError = errorLabel(codeStep);
    codeLayout->addWidget(m_codeError);
    m_signInButton = new QPushButton(QStringLiteral("Anmelden"), codeStep);
    m_signInButton->setProperty("variant", QStringLiteral("filled"));
    m_signInButton->setMinimumHeight(44);
    m_signInButton->setAccessibleName(QStringLiteral("Anmelden"));
    codeLayout->addWidget(m_signInButton);
    auto *actions = new QHBoxLayout();
    auto *backButton = new QPushButton(QStringLiteral("Zurück"), codeStep);
    backButton->setProperty("variant", QStringLiteral("text"));
    backButton->setAccessibleName(QStringLiteral("Zurück"));
    auto *resendButton = new QPushButton(QStringLiteral("Code erneut senden"), codeStep);
    resendButton->setProperty("variant", QStringLiteral("text"));
    resendButton->setAccessibleName(QStringLiteral("Code erneut senden"));
    actions->addWidget(backButton);
    actions->addStretch(1);
    actions->addWidget(resendButton);
    codeLayout->addLayout(actions);
    codeLayout->addStretch(1);
    m_steps->addWidget(codeStep);

    // Button and Return key share one slot in each step, so both go through the same checks.
    connect(m_requestButton, &QPushButton::clicked, this, &LoginPage::submitEmail);
    connect(m_email, &QLineEdit::returnPressed, this, &LoginPage::submitEmail);
    connect(m_signInButton, &QPushButton::clicked, this, &LoginPage::submitCode);
    connect(m_code, &QLineEdit::returnPressed, this, &LoginPage::submitCode);
    connect(backButton, &QPushButton::clicked, this, &LoginPage::back);
    connect(resendButton, &QPushButton::clicked, this, &LoginPage::resend);
    connect(m_cubit.get(), &CubitBase::changed, this, &LoginPage::render);
    // Comes before the first render so that setBusy already finds the spinner, which it looks up
    // by object name.
    decorate(emblem);
    render();
}

// Asks isHidden rather than isVisible: a label whose error is set counts even while the page or
// its step is not on screen.
QString LoginPage::emailError() const
{
    return !m_emailError->isHidden() ? m_emailError->text() : QString();
}
QString LoginPage::codeError() const
{
    return !m_codeError->isHidden() ? m_codeError->text() : QString();
}
bool LoginPage::showsCodeStep() const
{
    return m_steps->currentIndex() == 1;
}

// Redraws everything from the current state and may run any number of times. Only AuthOtpSent
// selects the code step; loading, errors and the signed-out state select the e-mail step.
void LoginPage::render()
{
    const auto &state = m_cubit->state();
    const auto *sent = std::get_if<AuthOtpSent>(&state);
    const bool busy = std::holds_alternative<AuthLoading>(state);
    m_subtitle->setText(
        sent ? QStringLiteral("Ein Code wurde gesendet an ") + sent->email
             : QStringLiteral("Geben Sie Ihre E-Mail-Adresse ein, um einen Anmeldecode zu erhalten"));
    // Must be read before the index changes, since it tells entering the code step from a redraw
    // within it. Focus then moves once on entry.
    const bool wasCodeStep = showsCodeStep();
    m_steps->setCurrentIndex(sent ? 1 : 0);
    // The zero timer sets the focus from the event loop, after the current change has been
    // handled. With m_code as context, the call is dropped if the field is destroyed first.
    if (sent && !wasCodeStep)
        QTimer::singleShot(0, m_code, [code = m_code] { code->setFocus(); });
    m_email->setEnabled(!busy);
    setBusy(busy);

    const auto *error = std::get_if<AuthError>(&state);
    if (error)
        notify(error->message);
}

void LoginPage::submitEmail()
{
    // Nothing new is sent while a step is still running.
    if (std::holds_alternative<AuthLoading>(m_cubit->state()))
        return;
    // The checks see the text untrimmed, while the request gets it trimmed. A single space is
    // therefore reported as an invalid address, not as a missing one.
    const QString text = m_email->text();
    if (text.isEmpty())
        showError(m_emailError, QStringLiteral("Pflichtfeld"));
    else if (!text.contains(u'@'))
        showError(m_emailError, QStringLiteral("Ungültige E-Mail-Adresse"));
    else
        showError(m_emailError, QString());
    // The label's hidden flag doubles as the result of the checks above.
    if (!m_emailError->isHidden())
        return;
    launch(m_cubit->requestOtp(text.trimmed()));
}

void LoginPage::submitCode()
{
    const auto *sent = std::get_if<AuthOtpSent>(&m_cubit->state());
    // Without AuthOtpSent there is no id to check a code against.
    if (!sent)
        return;
    if (m_code->text().trimmed().isEmpty()) {
        showError(m_codeError, QStringLiteral("Pflichtfeld"));
        return;
    }
    showError(m_codeError, QString());
    // The pointer leads into the cubit's state, which verifyOtp replaces with AuthLoading at once.
    // Its parameters are taken by value, so address and id are copied before that happens.
    launch(m_cubit->verifyOtp(m_code->text().trimmed(), sent->email, sent->otpId));
}

// Clears the field and its error first, so a later code step starts empty.
void LoginPage::back()
{
    m_code->clear();
    showError(m_codeError, QString());
    m_cubit->resetToEmailEntry();
}

void LoginPage::resend()
{
    const auto *sent = std::get_if<AuthOtpSent>(&m_cubit->state());
    if (!sent)
        return;
    // Copied because requestOtp replaces the state that sent points into.
    const QString email = sent->email;
    // The old code belongs to the previous id; success brings a new AuthOtpSent with its own.
    m_code->clear();
    showError(m_codeError, QString());
    launch(m_cubit->requestOtp(email));
}

void LoginPage::decorate(QLabel *emblem)
{
    const auto &scheme = AppTheme::scheme();
    emblem->setPixmap(Icons::pixmap(QStringLiteral("construction"), scheme.primary, 72, IconStyle::Filled));
    m_email->addAction(Icons::icon(QStringLiteral("email"), scheme.onSurfaceVariant),
                       QLineEdit::LeadingPosition);
    m_code->addAction(Icons::icon(QStringLiteral("pin"), scheme.onSurfaceVariant),
                      QLineEdit::LeadingPosition);
    // A child of the button rather than part of a layout, so setBusy has to place it by hand.
    auto *spinner = new ProgressSpinner(20, m_requestButton);
    spinner->setColor(scheme.onSurfaceVariant);
    spinner->setObjectName(QStringLiteral("requestSpinner"));
    spinner->hide();
}

void LoginPage::setBusy(bool busy)
{
    m_requestButton->setEnabled(!busy);
    // The label makes way for the spinner, which is drawn in the same place.
    m_requestButton->setText(busy ? QString() : QStringLiteral("Code anfordern"));
    if (auto *spinner = m_requestButton->findChild<ProgressSpinner *>(QStringLiteral("requestSpinner"))) {
        // Computed on each call because the button's size follows the layout. For a button 200
        // wide and a spinner 20 wide, x is (200 - 20) / 2 = 90.
        spinner->move((m_requestButton->width() - spinner->width()) / 2,
                      (m_requestButton->height() - spinner->height()) / 2);
        spinner->setVisible(busy);
    }
}

void LoginPage::notify(const QString &message)
{
    Notices::show(this, message, NoticeKind::Error);
}
