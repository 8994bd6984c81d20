#pragma once
// Text helpers of the XML model.

#include <string>

// Surrounding characters up to and including the space (control characters and blanks) removed.
std::string XmlTrim(const std::string& AText);
// The five stored forms: & < > ' " become &amp; &lt; &gt; &pos; &quot;.
std::string XmlEscape(const std::string& AText);
// The five stored forms back to their characters, each occurrence once, left to right, so
// that a decoded "&" never starts another entity. Anything else (&apos;, &#39;) stays.
std::string XmlDecode(const std::string& AText);
