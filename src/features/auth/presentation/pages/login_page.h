#pragma once
#include <QWidget>
#include <memory>

class AuthCubit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The page at /login: e-mail step, then code step, following the AuthCubit's state.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoginPage(std::shared_ptr<AuthCubit> cubit, QWidget *parent = nullptr);

    // For tests and accessibility: the two fields and their messages.
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *codeField() const { return m_code; }
    QString emailError() const;
    QString codeError() const;
    bool showsCodeStep() const;

private:
    void render();
    void submitEmail();
    void submitCode();
    void back();
    void resend();
    void decorate(QLabel *emblem);
    void setBusy(bool busy);
    void notify(const QString &message);

    std::shared_ptr<AuthCubit> m_cubit;
    QLabel *m_subtitle;
    QStackedWidget *m_steps;
    QLineEdit *m_email;
    QLabel *m_emailError;
    QPushButton *m_requestButton;
    QLineEdit *m_code;
    QLabel *m_codeError;
    QPushButton *m_signInButton;
    bool m_wasError = false;
};
