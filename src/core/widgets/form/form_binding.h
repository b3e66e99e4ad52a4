#pragma once
// A form bound to its values struct: each field is bound to a member, so the page describes a
// field once (its member, name, label, input filter, checks and place) and the binding fills the
// fields from the struct and reads them back into it.
//
//     m_binding = FormBinding<ArticleFormValues>(startValues(m_article));
//     m_binding.place({
//         textField(&V::name, u"name"_s, {.label = u"Artikelname"_s}).check(requiredValidator()),
//         sideBySide({textField(&V::unitName, …), textField(&V::unitPriceNet, …)}),
//         switchField(&V::isActive, u"isActive"_s, u"Aktiv"_s),
//     });
//     …
//     const ArticleFormValues values = m_binding.read();
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/field_codec.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/segmented_form_field.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/form/time_form_field.h"

#include <QBoxLayout>
#include <QPointer>
#include <any>
#include <functional>
#include <optional>
#include <vector>

template <class V> class FormBinding;

// One piece of a bound form's layout: a field bound to a member, fields side by side, a widget of
// the page's own (a heading, a note) or a gap.
template <class V> class FormItem
{
public:
    // A widget the form shows but does not read.
    FormItem(QWidget *widget) : m_widget(widget) {}

    // The field `make` builds, bound to the member through the codec.
    template <class M>
    FormItem(M V::*member, std::function<FormField *()> make, FieldCodec<M> codec = defaultCodec<M>())
        : m_make(std::move(make)), m_bind([member, codec = std::move(codec)](
                                              FormBinding<V> &binding, FormField *field, bool whenShown) {
              binding.bind(field, member, codec, whenShown);
          })
    {
    }

    static FormItem gap(int pixels)
    {
        FormItem item(nullptr);
        item.m_gap = pixels;
        return item;
    }
    static FormItem line(std::vector<FormItem> items)
    {
        FormItem item(nullptr);
        item.m_line = std::move(items);
        return item;
    }

    // The field's checks, run in order on submit.
    FormItem check(FieldValidator validator) &&
    {
        m_checks.append(std::move(validator));
        return std::move(*this);
    }
    // In a line: its share of the width, or a fixed width.
    FormItem stretch(int share) &&
    {
        m_stretch = share;
        return std::move(*this);
    }
    // Its alignment in its line or column (in a line the top unless given).
    FormItem align(Qt::Alignment alignment) &&
    {
        m_align = alignment;
        return std::move(*this);
    }
    FormItem width(int pixels) &&
    {
        m_width = pixels;
        m_stretch = 0;
        return std::move(*this);
    }
    // A field the page may keep hidden all along: never on screen, it reads as the member's empty
    // value rather than what it started with.
    FormItem whenShown() &&
    {
        m_whenShown = true;
        return std::move(*this);
    }
    // Hands the made field to the page (one it changes later: a label, a list of items).
    template <class F> FormItem into(F **out) &&
    {
        m_out = [out](FormField *field) { *out = static_cast<F *>(field); };
        return std::move(*this);
    }

private:
    friend class FormBinding<V>;

    QWidget *m_widget = nullptr;
    std::function<FormField *()> m_make;
    std::function<void(FormBinding<V> &, FormField *, bool whenShown)> m_bind;
    QList<FieldValidator> m_checks;
    std::function<void(FormField *)> m_out;
    std::vector<FormItem> m_line;
    bool m_whenShown = false;
    std::optional<Qt::Alignment> m_align;
    int m_gap = -1;
    int m_stretch = 1;
    int m_width = -1;
};

// How a bound form lays itself out: the shared margins round it and the gap between its rows.
struct FormLook {
    int margin = 16;
    int spacing = 16;
};

template <class V> class FormBinding
{
public:
    FormBinding() = default;
    // A new form starting from `start`.
    explicit FormBinding(V start, FormLook look = {}) : m_form(new Form), m_start(std::move(start))
    {
        m_form->column()->setContentsMargins(look.margin, look.margin, look.margin, look.margin);
        m_form->column()->setSpacing(look.spacing);
    }
    // A group of fields in a form made elsewhere (an address in a client's form).
    FormBinding(Form *form, V start) : m_form(form), m_start(std::move(start)) {}

    Form *form() const { return m_form; }
    const V &start() const { return m_start; }

    // Builds the items at the end of the form's column, in their order, which is the tab order too.
    void place(std::initializer_list<FormItem<V>> items)
    {
        for (const FormItem<V> &item : items)
            placeItem(item, m_form->column(), false);
    }

    // Binds a field the page made and placed itself inside the form.
    template <class M>
    void bind(FormField *field, M V::*member, const FieldCodec<M> &codec = defaultCodec<M>(),
              bool whenShown = false)
    {
        m_form->registerField(field, codec.show(m_start.*member));
        m_bound.push_back(
            {field, std::any(member), whenShown,
             [member, take = codec.take](V &values, const QVariant &value) { values.*member = take(value); },
             [member](V &values) {
                 // one empty struct kept, not a temporary: the optimiser takes a member of a
                 // temporary for one read before it is set
                 static const V empty{};
                 values.*member = empty.*member;
             },
             [member, show = codec.show](const V &values) { return show(values.*member); }});
    }

    // The start values with every bound member as its field holds it now.
    V read() const
    {
        V values = m_start;
        for (const Bound &bound : m_bound) {
            if (!bound.field)
                continue;
            if (bound.whenShown && !bound.field->wasShown())
                bound.clear(values);
            else
                bound.take(values, bound.field->value());
        }
        return values;
    }
    // Every bound field as if the user had entered the member's value.
    void fill(const V &values)
    {
        for (const Bound &bound : m_bound)
            if (bound.field)
                bound.field->setValue(bound.show(values));
    }

    // The field bound to the member, or null.
    template <class M> FormField *field(M V::*member) const
    {
        for (const Bound &bound : m_bound)
            if (const auto *held = std::any_cast<M V::*>(&bound.member); held && *held == member)
                return bound.field;
        return nullptr;
    }

private:
    struct Bound {
        QPointer<FormField> field;
        std::any member;
        bool whenShown;
        std::function<void(V &, const QVariant &)> take;
        std::function<void(V &)> clear;
        std::function<QVariant(const V &)> show;
    };

    void placeItem(const FormItem<V> &item, QBoxLayout *into, bool inLine)
    {
        const Qt::Alignment align = item.m_align.value_or(inLine ? Qt::AlignTop : Qt::Alignment());
        const int stretch = inLine ? item.m_stretch : 0;
        if (item.m_gap >= 0) {
            into->addSpacing(item.m_gap);
        } else if (!item.m_line.empty()) {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(16);
            line->setAlignment(Qt::AlignTop);
            into->addWidget(row);
            for (const FormItem<V> &part : item.m_line)
                placeItem(part, line, true);
        } else if (item.m_widget) {
            into->addWidget(item.m_widget, stretch, align);
        } else if (item.m_make) {
            FormField *field = item.m_make();
            if (!item.m_checks.isEmpty())
                field->setValidators(item.m_checks);
            into->addWidget(field, stretch, align);
            if (item.m_width > 0)
                field->setFixedWidth(item.m_width);
            item.m_bind(*this, field, item.m_whenShown);
            if (item.m_out)
                item.m_out(field);
        }
    }

    QPointer<Form> m_form;
    V m_start{};
    std::vector<Bound> m_bound;
};

// Fields side by side, each with its share of the width (1 unless given) and aligned at the top.
template <class V> FormItem<V> sideBySide(std::initializer_list<FormItem<V>> items)
{
    return FormItem<V>::line(std::vector<FormItem<V>>(items));
}

template <class V> FormItem<V> gap(int pixels)
{
    return FormItem<V>::gap(pixels);
}

template <class V, class M>
FormItem<V> textField(M V::*member, const QString &key, TextFieldOptions options,
                      FieldCodec<M> codec = defaultCodec<M>())
{
    return FormItem<V>(
        member, [key, options = std::move(options)] { return new TextFormField(key, options); },
        std::move(codec));
}

template <class V, class M>
FormItem<V> choiceField(M V::*member, const QString &key, QList<DropdownItem> items,
                        DropdownFormField::Options options, FieldCodec<M> codec = defaultCodec<M>())
{
    return FormItem<V>(
        member,
        [key, items = std::move(items), options = std::move(options)] {
            return new DropdownFormField(key, items, options);
        },
        std::move(codec));
}

template <class V, class M>
FormItem<V> segmentField(M V::*member, const QString &key, QList<DropdownItem> segments,
                         const QString &label = {}, FieldCodec<M> codec = defaultCodec<M>())
{
    return FormItem<V>(
        member,
        [key, segments = std::move(segments), label] { return new SegmentedFormField(key, segments, label); },
        std::move(codec));
}

template <class V>
FormItem<V> switchField(bool V::*member, const QString &key, const QString &title,
                        SwitchFormField::Subtitle subtitle = {})
{
    return FormItem<V>(member, [key, title, subtitle = std::move(subtitle)] {
        return new SwitchFormField(key, title, subtitle);
    });
}

template <class V, class M>
FormItem<V> dateField(M V::*member, const QString &key, DateFormField::Options options,
                      FieldCodec<M> codec = defaultCodec<M>())
{
    return FormItem<V>(
        member, [key, options = std::move(options)] { return new DateFormField(key, options); },
        std::move(codec));
}

template <class V, class M>
FormItem<V> timeField(M V::*member, const QString &key, const QString &label,
                      FieldCodec<M> codec = defaultCodec<M>())
{
    return FormItem<V>(
        member, [key, label] { return new TimeFormField(key, label); }, std::move(codec));
}

// A field of the page's own making (a feature's amount field), bound to the member.
template <class V, class M, class Make>
FormItem<V> boundField(M V::*member, Make make, FieldCodec<M> codec = defaultCodec<M>())
{
    return FormItem<V>(member, std::function<FormField *()>(std::move(make)), std::move(codec));
}
