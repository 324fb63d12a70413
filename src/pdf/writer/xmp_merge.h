// A changed document property written into the file's own XMP packet: the properties the save
// writes are replaced, every other schema and property the packet holds (conformance claims,
// language, document IDs, custom properties) is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvora {

// The loaded packet with each property that `fresh` (a packet of the save's own) sets taken from
// `fresh`, in element or attribute form. Nothing when the loaded packet is not well-formed XML
// with an rdf:RDF element: the caller then writes `fresh` alone.
std::optional<std::string> MergeXMPPacket(std::string_view loaded, std::string_view fresh);

}  // namespace halvora
