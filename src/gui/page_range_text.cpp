/*
 * Turns page lists into typed text and back, joining consecutive pages into runs one way and
 * checking and expanding each part the other way.
 */
#include "gui/page_range_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <set>

namespace halvora {

QString PageRangeText(const std::vector<int32_t>& pages) {
    QStringList parts;
    for (size_t i = 0; i < pages.size();) {
        // j moves to the last page of the run: {1, 2, 3, 5} gives "1-3, 5", while {4, 4} stays "4,
        // 4".
        size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
        parts << (j > i ? QString("%1-%2").arg(pages[i]).arg(pages[j]) : QString::number(pages[i]));
        i = j + 1;
    }
    return parts.join(", ");
}

std::optional<std::vector<int32_t>> ParsePageRange(const QString& text, int32_t count) {
    static const QRegularExpression separators("[,;\\s]+");
    // Nine digits at most keep toInt within int32_t.
    static const QRegularExpression range("^(\\d{1,9})(?:-(\\d{1,9}))?$");
    std::vector<int32_t> pages;
    std::set<int32_t> seen;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = range.match(part);
        if (!m.hasMatch()) return std::nullopt;
        const int32_t from = m.captured(1).toInt();
        const int32_t to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        // Rejects "0" and "5-3" as well as pages beyond count.
        if (from < 1 || to < from || to > count) return std::nullopt;
        for (int32_t p = from; p <= to; ++p)
            if (seen.insert(p).second) pages.push_back(p);
    }
    if (pages.empty()) return std::nullopt;
    return pages;
}

}  // namespace halvora
