/*
 * Parses a host's policy file into a list of domain rules and tests a movie's origin against them.
 * parseCrossDomainPolicy returns an empty policy for a file it refuses, and policyAllows finds no
 * match in an empty list, so a refusal to parse ends as a refusal to load. Domain text is
 * lowercased both when parsed and when matched.
 */
#include "swf/loading/crossdomain_policy.h"

#include <algorithm>
#include <cctype>

#include "swf/loading/xml_document.h"

namespace swf::loading {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

CrossDomainPolicy parseCrossDomainPolicy(std::string_view xml) {
    CrossDomainPolicy policy;
    if (xml.size() > kMaxPolicyFileBytes) return policy;
    const XmlDocument doc = parseXml(xml, true);
    if (doc.status != kXmlOk) return policy;
    const XmlNode* root = nullptr;
    for (const XmlNode& n : doc.children)
        if (n.type == XmlNode::Element) {
            if (root) return policy;  // more than one root element
            root = &n;
        }
    if (!root || root->name != "cross-domain-policy") return policy;
    // Rules gather in a local list and reach the policy only after the whole root has been walked,
    // because a site-control of "none" may follow allow-access-from elements and must still leave
    // the policy empty.
    std::vector<CrossDomainPolicy::Rule> rules;
    for (const XmlNode& n : root->children) {
        if (n.type != XmlNode::Element) continue;
        if (n.name == "site-control") {
            const std::string* permitted = n.attribute("permitted-cross-domain-policies");
            if (permitted && lower(trimmed(*permitted)) == "none") return policy;
        } else if (n.name == "allow-access-from") {
            const std::string* domain = n.attribute("domain");
            if (!domain) continue;
            CrossDomainPolicy::Rule rule;
            rule.domain = lower(trimmed(*domain));
            const std::string* secure = n.attribute("secure");
            // Only the value "false", in any case and with spaces around it, lifts the https
            // requirement; a missing or unknown value keeps it.
            rule.secure = !(secure && lower(trimmed(*secure)) == "false");
            if (!rule.domain.empty()) rules.push_back(std::move(rule));
        }
    }
    policy.rules = std::move(rules);
    return policy;
}

bool domainMatches(std::string_view pattern, std::string_view host) {
    const std::string p = lower(pattern);
    const std::string h = lower(host);
    if (h.empty()) return false;
    if (p == "*") return true;
    // For "*.example.com" the base is "example.com". The host "a.example.com" passes because a dot
    // stands just before the base, while "badexample.com" has a "d" there and fails. The length
    // test demands at least one character before that dot.
    if (p.size() > 2 && p.compare(0, 2, "*.") == 0) {
        const std::string_view base = std::string_view(p).substr(2);
        if (base.find('*') != std::string_view::npos) return false;
        return h == base || (h.size() > base.size() + 1 && h.ends_with(base) &&
                             h[h.size() - base.size() - 1] == '.');
    }
    // A star is accepted only alone or as a leading "*."; a pattern such as "a*.com" matches no
    // host.
    return p.find('*') == std::string::npos && p == h;
}

bool policyAllows(const CrossDomainPolicy& policy, const MovieOrigin& movie, bool servedOverHttps) {
    if (movie.kind != MovieOrigin::Kind::Web) return false;
    for (const CrossDomainPolicy::Rule& rule : policy.rules) {
        if (!domainMatches(rule.domain, movie.host)) continue;
        // Moves on instead of refusing, since a later rule for the same host may say
        // secure="false".
        if (servedOverHttps && rule.secure && movie.scheme != "https") continue;
        return true;
    }
    return false;
}

}  // namespace swf::loading
