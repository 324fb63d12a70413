// How annotation records find each other: a widget's parent field and popup, the value and name
// a widget inherits from its field, the fully qualified field name, new record ids, and the kind
// of a button. Records are named by their position (page index, index in the page's list).
#pragma once

#include "model/comment_record.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;

struct CommentPos {
    uint32_t page = 0;
    uint32_t index = 0;
    friend bool operator==(const CommentPos&, const CommentPos&) = default;
};

// The first record (in page and list order) of each object and of each flex, for look-ups
// across the document in logarithmic time. Valid until a record is added or removed.
class CommentLocator {
public:
    explicit CommentLocator(const DocumentState& doc);
    // The record that is c's parent field; nothing when c has none or it is not in the document.
    std::optional<CommentPos> Parent(const TComment& c) const;

private:
    std::map<std::pair<int32_t, int32_t>, CommentPos> byobject_;
    std::map<int32_t, CommentPos> byflex_;
};

TComment& CommentAt(DocumentState& doc, CommentPos at);
const TComment& CommentAt(const DocumentState& doc, CommentPos at);

// The parent of the record at `at`: with onlyone the direct parent, else the topmost one found by
// climbing the /Parent links (a chain that comes back to a record already passed ends there).
std::optional<CommentPos> FindParent(const DocumentState& doc, CommentPos at, bool onlyone);
std::optional<CommentPos> FindParent(const DocumentState& doc, const CommentLocator& locator, CommentPos at, bool onlyone);
// The popup of the record at `at`, looked for on its own page.
std::optional<CommentPos> FindPopup(const DocumentState& doc, CommentPos at);

// Every text below but InheritedValue is returned with its line breaks as CR LF.
std::u16string NormaliseLineBreaks(std::u16string_view text);
// The first line end of a text (CR LF, LF or CR); empty when it has none.
std::u16string_view LineEndOf(std::u16string_view text);
// The text with every line end (CR LF, LF or CR) written as lineend.
std::u16string WithLineEnds(std::u16string_view text, std::u16string_view lineend);

// The record's value or text: its own when it has one or no parent, else its parent's.
std::u16string GetCommentText(const DocumentState& doc, CommentPos at);
// The value a field shows as the file stores it: its own, else the nearest one set on a field up
// the tree; nothing when none is set.
std::optional<std::u16string> InheritedValue(const DocumentState& doc, const CommentLocator& locator, CommentPos at);
// The several values of a list with more than one choice made (an array value as the file has
// it); nothing for a single value or once the user changed it.
std::optional<std::vector<std::u16string>> ChosenValues(const DocumentState& doc, const CommentLocator& locator,
                                                        CommentPos at);
// Several chosen values as one text, a line each: the form-field CSV row writes them so.
std::u16string JoinedChoices(const std::vector<std::u16string>& values);
// The partial field name the same way.
std::u16string GetCommentCaption(const DocumentState& doc, CommentPos at);
// The fully qualified field name: the names up the tree joined with ".".
std::u16string getCompleteCommentCaption(const DocumentState& doc, CommentPos at);
std::u16string getCompleteCommentCaption(const DocumentState& doc, const CommentLocator& locator, CommentPos at);
// Sets the value where it belongs: on the parent field when the value sits there.
void SetCommentText(DocumentState& doc, CommentPos at, std::u16string_view thetext);
void SetCommentCaption(DocumentState& doc, CommentPos at, std::u16string_view thetext);
// Marks the record and the other widgets of its field (nameless kids of its parent, in the same
// list) as changed; a record with a name of its own is a field, and its siblings are other fields.
void ComChangeAllSiblings(TDynaArray<TComment>& coms, uint32_t index);
// A flex below 1,000,000 that no record of the list has.
int32_t getnewflex(const TDynaArray<TComment>& coms, std::minstd_rand& random);

// Button kinds.
inline constexpr int32_t kNotAButton = 0;
inline constexpr int32_t kCheckBox = 1;
inline constexpr int32_t kPushButton = 2;
inline constexpr int32_t kRadioNoToggleOff = 3;
inline constexpr int32_t kRadioButton = 4;
// The first parent record (in list order, not the record itself) of every record of one list,
// found once for the whole list, so that asking for each record's button kind stays linear.
// Valid until a record of the list is added, removed or linked anew.
class ListParents {
public:
    explicit ListParents(const TDynaArray<TComment>& coms);
    std::optional<uint32_t> Of(uint32_t index) const;

private:
    std::vector<uint32_t> parent_;  // kNone where a record has no parent in the list
    static constexpr uint32_t kNone = UINT32_MAX;
};

// The kind of button the record of coms is; radio buttons are known by their parent's flags.
int32_t GetBtnType(const TDynaArray<TComment>& coms, uint32_t index);
int32_t GetBtnType(const TDynaArray<TComment>& coms, const ListParents& parents, uint32_t index);
// The same, climbing to parent fields anywhere in the document (a field's widgets may lie on
// several pages while the field's own record lies on one of them).
int32_t GetBtnType(const DocumentState& doc, const CommentLocator& locator, CommentPos at);
// Switches off the other radio buttons of the record's group (in the same list).
void UncheckOptionssiblings(TDynaArray<TComment>& coms, uint32_t index);

}  // namespace halvora
