#pragma once
// What the four detail viewers share: the skinned frame with its client size, and filling the
// controls from thin per-kind tables that pair a control's name with the record field it shows.

#include <QString>
#include <cstddef>

class QDialog;
class QPushButton;
class QWidget;
class SkinForm;

// Makes `dialog` a frameless window drawn by `frame`, with a client area of clientWidth x clientHeight
// below the caption and inside the border, centred on the desktop. The caption's close button and
// `btnClose` both close the window with the cancel result.
void SetUpDetailFrame(QDialog& dialog, SkinForm& frame, QPushButton& btnClose, int clientWidth,
                      int clientHeight);

// Puts `text` into the edit or memo named `control` among the children of `form`. A name that
// names no edit or memo of the form is a programming error.
void SetControlText(QWidget& form, const char* control, const QString& text);

// Ticks or clears the check box or radio button named `control` among the children of `form`.
void SetControlChecked(QWidget& form, const char* control, bool checked);

// A text control and the record field it shows.
template <class Rec> struct TextField
{
    const char* control;
    const char* (*text)(const Rec& rec);
};

// A check box and whether the record ticks it.
template <class Rec> struct CheckField
{
    const char* control;
    bool (*ticked)(const Rec& rec);
};

namespace detail_form {
template <class Rec, class T> Rec RecordOf(T Rec::*); // only to name the record type of a field
} // namespace detail_form

// Table entries for a field of a record: {"edtFirst", FieldText<&CommAddrRec::FirstName>} and
// {"cbPrivate", FieldSet<&CommAddrRec::Private>}.
template <auto Field> const char* FieldText(const decltype(detail_form::RecordOf(Field))& rec)
{
    return rec.*Field;
}

template <auto Field> bool FieldSet(const decltype(detail_form::RecordOf(Field))& rec)
{
    return rec.*Field != 0;
}

// A record's text as the controls show it: records hold UTF-8.
inline QString RecordText(const char* text)
{
    return QString::fromUtf8(text);
}

template <class Rec, std::size_t N>
void FillTexts(QWidget& form, const Rec& rec, const TextField<Rec> (&fields)[N])
{
    for (const TextField<Rec>& field : fields)
        SetControlText(form, field.control, RecordText(field.text(rec)));
}

template <class Rec, std::size_t N>
void FillChecks(QWidget& form, const Rec& rec, const CheckField<Rec> (&fields)[N])
{
    for (const CheckField<Rec>& field : fields)
        SetControlChecked(form, field.control, field.ticked(rec));
}
