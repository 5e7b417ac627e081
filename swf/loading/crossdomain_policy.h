#pragma once

// A web host's /crossdomain.xml: which other hosts' movies may load its data.
//
//   <cross-domain-policy>
//     <site-control permitted-cross-domain-policies="master-only"/>
//     <allow-access-from domain="*.example.com" secure="false"/>
//   </cross-domain-policy>
//
// A domain is "*" (every host), "*.example.com" (example.com and every host below it) or one
// host or address exactly. A policy served over https lets movies from http hosts in only where
// its rule says secure="false". A policy that does not parse, or whose site control says
// "none", allows nothing.

#include <string>
#include <string_view>
#include <vector>

#include "swf/loading/movie_origin.h"

namespace swf::loading {

struct CrossDomainPolicy {
    struct Rule {
        std::string domain;  // lowercase
        bool secure = true;
    };
    std::vector<Rule> rules;
};

// Larger policy files are refused unread.
inline constexpr std::size_t kMaxPolicyFileBytes = 64 * 1024;

CrossDomainPolicy parseCrossDomainPolicy(std::string_view xml);
bool policyAllows(const CrossDomainPolicy& policy, const MovieOrigin& movie, bool servedOverHttps);
bool domainMatches(std::string_view pattern, std::string_view host);

}  // namespace swf::loading
