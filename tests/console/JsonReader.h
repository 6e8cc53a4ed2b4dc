// A strict reader of JSON texts for the tests of the console's report: it
// accepts exactly RFC 8259's grammar (and UTF-8 strings) and raises
// std::runtime_error on anything else, so that a report that reads here is
// JSON. Numbers are read with std::from_chars, to the nearest double.
#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Parses a JSON text into a tree of TJson values by recursive descent. ReadValue picks a branch by
// the next characters and calls itself for array items and object members, while ReadString and
// ReadNumber handle the leaves. They share one Position into the text, which moves only past
// accepted bytes, so each reader starts where the last one stopped. Kind tells which field of a
// value counts.
struct TJson {
  enum TKind { Null, Bool, Number, String, Array, Object } Kind = Null;
  bool Boolean = false;
  double Value = 0;
  std::string Text;
  std::vector<TJson> Items;
  std::map<std::string, TJson> Members;

  // The member Name of an object; raises where there is none.
  const TJson& operator[](const std::string& Name) const
  {
    const auto Found = Members.find(Name);
    if (Kind != Object || Found == Members.end())
      throw std::runtime_error("no member " + Name);
    return Found->second;
  }
  // An index past the end, or an index into a value that is not an array, raises std::out_of_range
  // from at, not the std::runtime_error of the member lookup.
  const TJson& operator[](std::size_t Index) const { return Items.at(Index); }
  // Null, booleans, numbers and strings count 0, because the reader leaves their Members empty.
  std::size_t size() const { return Kind == Array ? Items.size() : Members.size(); }
};

class TJsonReader {
public:
  // The one value that Text holds, with white space around it only.
  static TJson Read(std::string_view Text)
  {
    TJsonReader Reader(Text);
    TJson Value = Reader.ReadValue();
    Reader.SkipSpace();
    // For "1 2" the number ends at byte 1, the space is skipped, and the 2 left over fails at byte
    // 2.
    if (Reader.Position != Text.size())
      Reader.Fail("text after the value");
    return Value;
  }

private:
  explicit TJsonReader(std::string_view Text) : Text(Text) {}

  [[noreturn]] void Fail(const std::string& What) const
  {
    throw std::runtime_error("JSON: " + What + " at byte " + std::to_string(Position));
  }

  void SkipSpace()
  {
    while (Position < Text.size() && std::string_view(" \t\n\r").find(Text[Position]) !=
                                         std::string_view::npos)
      ++Position;
  }

  bool Take(std::string_view Word)
  {
    // substr clips at the end of the text, so a word cut short there does not match. It would
    // throw only for a Position beyond the size, which the bounds checks here prevent.
    if (Text.substr(Position, Word.size()) != Word)
      return false;
    Position += Word.size();
    return true;
  }

  TJson ReadValue()
  {
    SkipSpace();
    TJson Value;
    if (Take("null"))
      return Value;
    if (Take("true") || Take("false")) {
      Value.Kind = TJson::Bool;
      // Position is already past the word: four bytes back is the t of "true" but the a of
      // "false".
      Value.Boolean = Text[Position - 4] == 't';
      return Value;
    }
    if (Take("\"")) {
      Value.Kind = TJson::String;
      Value.Text = ReadString();
      return Value;
    }
    if (Take("[")) {
      Value.Kind = TJson::Array;
      SkipSpace();
      if (Take("]"))
        return Value;
      // A comma commits the loop to another value, so "[1,]" reaches ReadNumber at the bracket and
      // fails there.
      do
        Value.Items.push_back(ReadValue());
      while (SkipSpace(), Take(","));
      if (!Take("]"))
        Fail("no ]");
      return Value;
    }
    if (Take("{")) {
      Value.Kind = TJson::Object;
      SkipSpace();
      if (Take("}"))
        return Value;
      do {
        SkipSpace();
        if (!Take("\""))
          Fail("no member name");
        std::string Name = ReadString();
        SkipSpace();
        if (!Take(":"))
          Fail("no :");
        // The value is read before emplace can report the repeated name, so the failure gives the
        // byte after the second value.
        if (!Value.Members.emplace(Name, ReadValue()).second)
          Fail("a member twice");
      } while (SkipSpace(), Take(","));
      if (!Take("}"))
        Fail("no }");
      return Value;
    }
    return ReadNumber();
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  TJson ReadNumber()
  {
    const std::size_t Begin = Position;
    const auto Digits = [&] {
      const std::size_t From = Position;
      while (Position < Text.size() && Text[Position] >= '0' && Text[Position] <= '9')
        ++Position;
      return Position - From;
    };
    Take("-");
    // A leading 0 ends the whole part: "012" gives 0 here, and the caller then fails on the "12"
    // left over.
    if (!Take("0") && Digits() == 0)
      Fail("not a value");
    if (Take(".") && Digits() == 0)
      Fail("no digits after the point");
    if (Take("e") || Take("E")) {
      if (!Take("+"))
        Take("-");
      if (Digits() == 0)
        Fail("no exponent digits");
    }
    TJson Value;
    Value.Kind = TJson::Number;
    // The scan above has already enforced the grammar, so the forms from_chars would take beyond
    // it, such as "inf", never get here; "1e999" does and fails as out of range.
    const std::from_chars_result Read =
        std::from_chars(Text.data() + Begin, Text.data() + Position, Value.Value);
    if (Read.ec != std::errc() || Read.ptr != Text.data() + Position)
      Fail("a number beyond the double range");
    return Value;
  }

  std::string ReadString()
  {
    std::string Result;
    while (true) {
      if (Position >= Text.size())
        Fail("an unended string");
      const unsigned char Byte = static_cast<unsigned char>(Text[Position++]);
      if (Byte == '"')
        return Result;
      if (Byte < 0x20)
        Fail("a control character in a string");
      if (Byte >= 0x80) {
        // A whole UTF-8 sequence: its lead byte, then its continuations.
        const int More = Byte >= 0xF0 ? 3 : Byte >= 0xE0 ? 2 : Byte >= 0xC2 ? 1 : -1;
        // Below 0xC2 are stray continuation bytes and two leads that could only spell ASCII in two
        // bytes; a lead above 0xF4 would pass U+10FFFF.
        if (More < 0 || Byte > 0xF4)
          Fail("not UTF-8");
        Result += char(Byte);
        for (int K = 0; K < More; ++K) {
          if (Position >= Text.size() || (static_cast<unsigned char>(Text[Position]) & 0xC0) != 0x80)
            Fail("not UTF-8");
          Result += Text[Position++];
        }
        continue;
      }
      if (Byte != '\\') {
        Result += char(Byte);
        continue;
      }
      if (Position >= Text.size())
        Fail("an unended escape");
      const char Escape = Text[Position++];
      // The two strings run in step: n is at index 5 of Simple, and index 5 of Meant is the
      // newline.
      const std::string_view Simple = "\"\\/bfnrt", Meant = "\"\\/\b\f\n\r\t";
      if (const std::size_t K = Simple.find(Escape); K != std::string_view::npos) {
        Result += Meant[K];
        continue;
      }
      if (Escape != 'u' || Position + 4 > Text.size())
        Fail("a bad escape");
      std::uint32_t Code = 0;
      // Comparing the end pointer demands four hex digits: "12G4" stops at the G and is refused.
      if (std::from_chars(Text.data() + Position, Text.data() + Position + 4, Code, 16).ptr !=
          Text.data() + Position + 4)
        Fail("a bad \\u escape");
      Position += 4;
      if (Code >= 0xD800 && Code < 0xE000)
        Fail("a surrogate escape (the report writes none)");
      // As UTF-8.
      if (Code < 0x80) {
        Result += char(Code);
      } else if (Code < 0x800) {
        Result += char(0xC0 | (Code >> 6));
        Result += char(0x80 | (Code & 0x3F));
      } else {
        // U+20AC becomes the bytes E2 82 AC: its top 4 bits, then 6, then 6.
        Result += char(0xE0 | (Code >> 12));
        Result += char(0x80 | ((Code >> 6) & 0x3F));
        Result += char(0x80 | (Code & 0x3F));
      }
    }
  }

  std::string_view Text;
  std::size_t Position = 0;
};
