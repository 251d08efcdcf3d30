#pragma once
// Reads the property lines of one vCard or iCalendar component as they stand in the file:
// unfolded, split into group, name, parameters and value, without the nested components (a
// VALARM inside a VTODO, an AGENT vCard inside a vCard). The libraries parse the standard
// properties; this gives the stand-in what they drop: parameters of extension properties,
// telephone kinds they do not know, and whether a property is there at all.

#include <string>
#include <string_view>
#include <vector>

struct RawProperty
{
    std::string_view group;  // "item1" of "item1.TEL", else empty
    std::string_view name;   // as written; compare with RawProperties::Is
    std::string_view params; // everything between the name and the colon, without the first ';'
    std::string_view value;  // raw: still escaped and encoded
};

class RawProperties
{
public:
    // Calls `visit(const RawProperty&)` for each property line of the component's own level; a
    // visit returning false stops the walk.
    template <class Visit> static void ForEach(std::string_view component, Visit visit)
    {
        Walker walker(component, false);
        RawProperty property;
        while (walker.Next(&property))
            if (!visit(property))
                return;
    }
    // The same for the property lines of every level, those of nested components included.
    template <class Visit> static void ForEachNested(std::string_view component, Visit visit)
    {
        Walker walker(component, true);
        RawProperty property;
        while (walker.Next(&property))
            if (!visit(property))
                return;
    }

    // Case-insensitive name comparison (ASCII).
    static bool Is(std::string_view name, std::string_view wanted);
    // The property's kinds, lower case: the values of TYPE= (comma lists and repeats) and the bare
    // parameters of vCard 2.1 ("TEL;WORK;VOICE").
    static std::vector<std::string> Types(std::string_view params);
    // The same kinds as views into `params`, in their own letter case, without allocating: up to
    // `capacity` of them go to `types`; the count found is returned.
    static std::size_t TypeViews(std::string_view params, std::string_view* types, std::size_t capacity);
    // The value of parameter `name`, unquoted; empty when absent.
    static std::string Param(std::string_view params, std::string_view name);
    // The bytes a quoted-printable value stands for ("=E4" one byte); other text as it stands.
    static std::string QuotedPrintableBytes(std::string_view value);
    // A text value with its backslash escapes resolved, quoted-printable decoded when marked so.
    static std::string TextValue(const RawProperty& property);
    // The first element of a comma-separated list value (NICKNAME, CATEGORIES), unescaped.
    static std::string FirstListValue(const RawProperty& property);

private:
    class Walker
    {
    public:
        Walker(std::string_view component, bool everyLevel) : m_text(component), m_everyLevel(everyLevel) {}
        bool Next(RawProperty* property);

    private:
        // The next physical line (without its line break) from m_position; false at the end.
        bool PhysicalLine(std::string_view* line);

        std::string_view m_text;
        std::size_t m_position = 0;
        int m_depth = 0;
        bool m_everyLevel;
        std::string m_unfolded;
    };
};
