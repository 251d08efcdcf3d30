#pragma once
// A walk over the items a back end gives as texts rather than files (a server's resources, the
// Evolution Data Server's items): each text is read as a file holding it would be, when the walk
// reaches it, and only the items of the folder's own kind come out, since one calendar may serve
// as the Calendar, Tasks and Notes folders at once.

#include "platform/outlook/backend/Backend.h"
#include "platform/outlook/store/ItemParser.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// `Source` holds the text in a member `text`.
template <class Source> class TextItemWalk : public ItemWalk
{
public:
    // What a text is called in reports, and when it was last modified (StoreFile::NoTime: unknown).
    using Label = std::function<std::string(const Source&)>;
    using Modified = std::function<std::int64_t(const Source&)>;
    // The stored item of an item read from `source`; `alone` tells whether it is all the text holds.
    using MakeStored = std::function<std::unique_ptr<StoredItem>(const std::shared_ptr<const Source>&, bool alone)>;

    TextItemWalk(int folderNumber, std::vector<Source> sources, Label label, Modified modified, MakeStored make)
        : m_number(folderNumber), m_sources(std::move(sources)), m_label(std::move(label)),
          m_modified(std::move(modified)), m_make(std::move(make))
    {
    }

    bool Next(BackendItem* item) override
    {
        const FileKind kind = m_number == 10 ? FileKind::VCard : FileKind::Calendar;
        while (m_pending.empty() && m_next < m_sources.size()) {
            // The source leaves the list for the items that keep it.
            auto source = std::make_shared<const Source>(std::move(m_sources[m_next++]));
            const std::shared_ptr<StoreFile> text =
                StoreFile::FromText(m_label(*source), kind, source->text, m_modified(*source));
            std::vector<ParsedItem> items;
            ItemParser::ReadText(*text, source->text, &items);
            m_alone = items.size() == 1;
            for (ParsedItem& parsed : items)
                if (FolderHolds(m_number, parsed.itemClass))
                    m_pending.push_back(std::move(parsed));
            m_current = std::move(source);
        }
        if (m_pending.empty()) {
            m_current.reset();
            return false;
        }
        ParsedItem& parsed = m_pending.front();
        item->itemClass = parsed.itemClass;
        item->values = std::move(parsed.values);
        item->stored = m_make(m_current, m_alone);
        m_pending.pop_front();
        return true;
    }

private:
    int m_number;
    std::vector<Source> m_sources;
    Label m_label;
    Modified m_modified;
    MakeStored m_make;
    std::size_t m_next = 0;
    std::shared_ptr<const Source> m_current; // the source the pending items came from
    std::deque<ParsedItem> m_pending;
    bool m_alone = true;
};
