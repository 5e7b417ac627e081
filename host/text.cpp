#include "host/text.h"

#include "host/runtime_error.h"

namespace host {

QString Mid(const QString& text, int start, int length) {
    if (start < 1 || length < 0)
        throw RuntimeError(RuntimeError::kInvalidProcedureCall,
                           "Invalid procedure call or argument");
    return text.mid(start - 1, length);
}

}  // namespace host
