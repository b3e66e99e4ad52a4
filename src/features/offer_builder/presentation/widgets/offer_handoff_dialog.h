#pragma once
// The two dialogs that take a draft out of the builder: to the office for review, and into a
// reusable template of the whole offer or of one section.
#include "core/widgets/form/form_binding.h"
#include "features/offer_builder/domain/offer_document.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class OfferBuilderCubit;
class QPushButton;

// The builder page's busy runner: the page is busy while the action runs and shows its failure.
using OfferAction = std::function<QCoro::Task<>()>;
using OfferRunner = std::function<void(OfferAction)>;

// Asks for a colleague (or the shared inbox) and a note; on "Übergeben" run marks the draft for
// review and saves it, failing when the draft could not be saved.
void openHandOff(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, OfferRunner run);
// Asks for a name and what to keep (the whole offer or one section, preselected with
// sectionRowId); on "Speichern" run stores the template and reloads the catalogue.
void openSaveTemplate(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, OfferRunner run,
                      std::optional<QString> sectionRowId = std::nullopt);

// The rows a template keeps: every row, or a section row and those after it up to the next
// section row. Empty for a section that is not in the document.
OfferDocument offerTemplateRows(const OfferDocument &document, const std::optional<QString> &sectionRowId);

// What the hand-off asks: the chosen user id ("" for the shared inbox, none when nothing is
// chosen) and the note as typed.
struct OfferHandOffValues {
    std::optional<QString> assignee{};
    QString note{};
};

// What a template keeps: its name, trimmed, and the section row (none for the whole offer).
struct OfferTemplateChoice {
    QString name{};
    std::optional<QString> section{};
};

class OfferHandOffDialog : public QDialog
{
    Q_OBJECT
public:
    OfferHandOffDialog(const OfferBuilderCubit &cubit, QWidget *parent = nullptr);

    DropdownFormField *colleagueField() const { return m_colleague; }
    TextFormField *noteField() const { return m_note; }
    QPushButton *handOffButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    OfferHandOffValues values() const;

private:
    FormBinding<OfferHandOffValues> m_binding;
    DropdownFormField *m_colleague;
    TextFormField *m_note;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

class OfferTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    OfferTemplateDialog(const OfferBuilderCubit &cubit, std::optional<QString> sectionRowId,
                        QWidget *parent = nullptr);

    TextFormField *nameField() const { return m_name; }
    DropdownFormField *contentField() const { return m_content; }
    QPushButton *saveButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    OfferTemplateChoice values() const;

private:
    FormBinding<OfferTemplateChoice> m_binding;
    TextFormField *m_name;
    DropdownFormField *m_content;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
