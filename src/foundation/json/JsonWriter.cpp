/*
 * Builds JSON text in one buffer while tracking where the next item may go. top_ describes the
 * innermost open container and stack_ holds the contexts around it, so the stack's size is the
 * nesting depth. A write checks its place, adds any comma and line break, appends its text and
 * then updates the context. Closing the outermost container sets done_, after which a validating
 * writer refuses further writes until Reset.
 */
#include "foundation/json/JsonWriter.h"

#include "foundation/json/JsonText.h"

namespace ludo {

namespace {
[[noreturn]] void Fail(const char* message) { throw JsonException(message); }
}  // namespace

// Needed before reusing the writer after TakeText, which moves out only the text and leaves done_
// and the context behind. The formatting options are kept.
void JsonWriter::Reset() {
    out_.clear();
    stack_.clear();
    top_ = Context{};
    done_ = false;
}

void JsonWriter::NewLine() {
    if (!PrettyPrint) return;
    if (!out_.empty()) out_ += '\n';
    // Indents by the current depth, so callers that close a container pop it first. A negative
    // IndentValue counts as 0.
    out_.append(stack_.size() * static_cast<size_t>(IndentValue > 0 ? IndentValue : 0), '\t');
}

// Validation and separators before a value; a scalar that is the whole text completes it.
void JsonWriter::BeforeValue(bool scalar) {
    // Applies even with Validate off.
    if (!scalar && stack_.size() >= static_cast<size_t>(MaxDepth))
        throw JsonException("Nesting too deep: more than " + std::to_string(MaxDepth) + " levels of arrays and objects");
    // A value after a property name isn't counted, since the name was; the count decides whether a
    // comma is due.
    if (!top_.expectingValue) ++top_.count;
    if (Validate) {
        if (done_) Fail("A complete JSON symbol has already been written");
        if (top_.inObject && !top_.expectingValue) Fail("Expected a property");
        // With Validate on, the outermost value must be an array or object.
        if (scalar && !top_.inArray && !top_.inObject) Fail("Can't add a value here");
    }
    if (!top_.expectingValue) {
        if (top_.count > 1) out_ += ',';
        NewLine();
    }
}

void JsonWriter::PushContext(bool array) {
    // The saved context may still be expecting a value; closing the new container clears that.
    stack_.push_back(top_);
    top_ = Context{};
    top_.inArray = array;
    top_.inObject = !array;
}

void JsonWriter::WriteArrayStart() {
    BeforeValue(false);
    out_ += '[';
    PushContext(true);
}

void JsonWriter::WriteObjectStart() {
    BeforeValue(false);
    out_ += '{';
    PushContext(false);
}

void JsonWriter::WriteArrayEnd() {
    if (Validate) {
        if (done_) Fail("A complete JSON symbol has already been written");
        if (!top_.inArray) Fail("Can't close an array here");
    }
    // Reached only with Validate off: the bracket is written, but there is no context to restore.
    if (stack_.empty()) {
        out_ += ']';
        return;
    }
    top_ = stack_.back();
    stack_.pop_back();
    NewLine();
    out_ += ']';
    top_.expectingValue = false;
    if (stack_.empty()) done_ = true;
}

void JsonWriter::WriteObjectEnd() {
    if (Validate) {
        if (done_) Fail("A complete JSON symbol has already been written");
        // A property name still waiting for its value also blocks closing.
        if (!top_.inObject || top_.expectingValue) Fail("Can't close an object here");
    }
    if (stack_.empty()) {
        out_ += '}';
        return;
    }
    top_ = stack_.back();
    stack_.pop_back();
    NewLine();
    out_ += '}';
    top_.expectingValue = false;
    if (stack_.empty()) done_ = true;
}

void JsonWriter::WritePropertyName(std::string_view name) {
    if (!top_.expectingValue) ++top_.count;
    if (Validate) {
        if (done_) Fail("A complete JSON symbol has already been written");
        if (!top_.inObject || top_.expectingValue) Fail("Can't add a property here");
    }
    if (!top_.expectingValue) {
        if (top_.count > 1) out_ += ',';
        NewLine();
    }
    json_text::AppendQuoted(out_, name);
    out_ += PrettyPrint ? ": " : ":";
    top_.expectingValue = true;
}

// Shared body of the scalar writes: the separator must go out before the value, and the pending
// property is settled after it.
#define LUDO_JSON_SCALAR(append) \
    BeforeValue(true);           \
    append;                      \
    top_.expectingValue = false; \
    if (stack_.empty()) done_ = true;

void JsonWriter::Write(std::string_view text) { LUDO_JSON_SCALAR(json_text::AppendQuoted(out_, text)) }
void JsonWriter::Write(const char* text) {
    // Building a string_view from a null pointer would be undefined.
    if (!text) {
        WriteNull();
        return;
    }
    Write(std::string_view(text));
}
void JsonWriter::WriteNull() { LUDO_JSON_SCALAR(out_ += "null") }
void JsonWriter::Write(bool value) { LUDO_JSON_SCALAR(out_ += value ? "true" : "false") }
void JsonWriter::Write(int32_t value) { LUDO_JSON_SCALAR(json_text::AppendInt(out_, value)) }
void JsonWriter::Write(int64_t value) { LUDO_JSON_SCALAR(json_text::AppendInt(out_, value)) }
void JsonWriter::Write(uint64_t value) { LUDO_JSON_SCALAR(json_text::AppendUInt(out_, value)) }
// The true argument selects the JSON form, so NaN and infinities are written as null.
void JsonWriter::Write(float value) { LUDO_JSON_SCALAR(json_text::AppendFloat(out_, value, true)) }
void JsonWriter::Write(double value) { LUDO_JSON_SCALAR(json_text::AppendDouble(out_, value, true)) }

#undef LUDO_JSON_SCALAR

}  // namespace ludo
