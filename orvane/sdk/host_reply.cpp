/*
 * Cuts a reply into views of the caller's text, copying nothing.
 */
#include "orvane/sdk/host_reply.h"

namespace Orvane {

HostReply ParseHostReply(std::string_view tag) {
  const std::size_t first = tag.find('_');
  if (first == std::string_view::npos) return {tag, false};
  std::string_view result = tag.substr(first + 1);
  // "A_1_x" leaves "1_x" above and "1" here; without a second "_", npos keeps it whole.
  result = result.substr(0, result.find('_'));
  return {tag.substr(0, first), result == "1"};
}

}  // namespace Orvane
