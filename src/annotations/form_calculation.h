// Field calculation without a script engine: the standard "AFSimple_Calculate" call (SUM, PRD,
// AVG, MIN, MAX over named fields) is recognised in a field's calculation script and evaluated
// here, in the form's calculation order. Nothing from a document is executed. Also the commands
// on all fields: replacing text in values and comments, and recreating every appearance.
#pragma once

#include "annotations/comment_links.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// The result of one calculation script; nothing when it holds no recognised call or operation,
// or AVG, MIN or MAX has no operand. value(name) gives a field's value (nothing when no field
// has that name).
std::optional<std::u16string> InterPretScript(std::u16string_view s,
                                              const std::function<std::optional<std::u16string>(std::u16string_view)>& value);

// Runs every simple calculation in the calculation order (all of order 1, then 2, ...); a field
// whose calculation gives no result keeps its value. Nothing when the option is off.
void CalculateFormFields(DocumentState& doc);

// "Calculate form fields" switched over.
void CalcFormCheckExecute(DocumentState& doc);

// Replaces every occurrence of search in the values of all fields except check boxes and radio
// buttons and in the texts of all comments; returns the number of records changed.
int32_t SearchandReplaceinFormFields(DocumentState& doc, std::u16string_view search, std::u16string_view replacement);

// Marks every comment and field for new appearance streams at the next save.
void RecreateAppearanceExecute(DocumentState& doc);

// A calculated number as field text: up to 15 significant digits, no exponent.
std::u16string CalculatedNumberText(double value);

}  // namespace halvora
