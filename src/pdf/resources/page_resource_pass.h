// The page resource pass of the opening. For now its small form: it records where new entries of
// each resource sub-dictionary go, collects the page fonts, and runs the page loop; collecting
// shadings, patterns, graphics states, properties, colour spaces and pictures comes with the
// readers of those resources.
#pragma once

namespace halvora {

class DocumentState;

void ReadPageResourcesAndAnnotations(DocumentState& doc);

}  // namespace halvora
