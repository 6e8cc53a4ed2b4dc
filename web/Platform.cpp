// The run's platform operations in a web page: the modal input dialog, the
// line append into the text area, the decimal separator of the browser's
// language, the sweeps' progress box and the error box; and the answer
// files that a run reads and saves. The page's dialogs live in page.js, its
// file commands in answers.js; the run awaits them through ASYNCIFY, so
// ExecuteRun runs unchanged on the page's one thread.

#include <emscripten.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Answers.h"
#include "Errors.h"
#include "Run.h"

namespace {

// The page's side of each operation (page.js, as Module.Page).

// The input dialog: caption, prompt and default as UTF-8 texts; resolves to
// the text typed when confirmed, the default otherwise, in memory from
// malloc whose size goes to *Size.
EM_ASYNC_JS(char*, PageAskText,
            (const char* Caption, const char* Prompt, const char* Default, int* Size), {
              const Text = await Module.Page.AskText(UTF8ToString(Caption), UTF8ToString(Prompt),
                                                     UTF8ToString(Default));
              const Bytes = lengthBytesUTF8(Text) + 1;
              const Pointer = _malloc(Bytes);
              stringToUTF8(Text, Pointer, Bytes);
              setValue(Size, Bytes - 1, 'i32');
              return Pointer;
            });

EM_JS(void, PageAddLine, (const char* Text), { Module.Page.AddLine(UTF8ToString(Text)); });

EM_JS(int, PageDecimalSeparator, (), { return Module.Page.DecimalSeparator(); });

EM_JS(void, PageBeginSweeps, (), { Module.Page.BeginSweeps(); });

// Lets the page repaint and take "Parar"; resolves to 1 when the user asked
// to stop the sweeps.
EM_ASYNC_JS(int, PageYield, (int SweepCount, int MaxIterations),
            { return await Module.Page.Yield(SweepCount, MaxIterations); });

EM_JS(void, PageEndSweeps, (), { Module.Page.EndSweeps(); });

EM_ASYNC_JS(void, PageShowErrorBox, (const char* Caption, const char* Text),
            { await Module.Page.ShowErrorBox(UTF8ToString(Caption), UTF8ToString(Text)); });

// The answer file the page was given (answers.js): its first Limit bytes,
// in memory from malloc whose size goes to *Size. When it cannot be read,
// *Failed is set and the memory holds the reason as UTF-8 text instead.
EM_ASYNC_JS(char*, PageReadAnswerFile, (int Limit, int* Size, int* Failed), {
  let Bytes;
  try {
    Bytes = await Module.Page.ReadAnswerFile(Limit);
  } catch (Error) {
    Bytes = new TextEncoder().encode(String(Error && Error.message ? Error.message : Error));
    setValue(Failed, 1, 'i32');
  }
  const Pointer = _malloc(Math.max(Bytes.length, 1));
  HEAPU8.set(Bytes, Pointer);
  setValue(Size, Bytes.length, 'i32');
  return Pointer;
});

// Hands the page an answer file of Size bytes to download.
EM_JS(void, PageSaveAnswerFile, (const char* Bytes, int Size),
      { Module.Page.SaveAnswerFile(HEAPU8.slice(Bytes, Bytes + Size)); });

// Tells the page how many answers the last run took (none: nothing to save).
EM_JS(void, PageAnswersKept, (int Count), { Module.Page.AnswersKept(Count); });

// The program's file is jacobi.wasm: the title, as the window derives it
// from its executable's name (cut at the first ".", the first letter kept,
// the rest in lower case), is "Jacobi".
constexpr const char* ApplicationTitle = "Jacobi";

// How often the sweeps give the page a turn: about once a frame.
constexpr double YieldInterval = 16;

class TWebPlatform : public TPlatform {
public:
  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    int Size = 0;
    char* Text = PageAskText(std::string(Caption).c_str(), std::string(Prompt).c_str(),
                             std::string(Default).c_str(), &Size);
    std::string Result(Text, std::size_t(Size));
    std::free(Text);
    return Result;
  }

  void AddLine(std::string_view Text) override { PageAddLine(std::string(Text).c_str()); }

  char32_t LocaleDecimalSeparator() override { return char32_t(PageDecimalSeparator()); }

  void BeginSweeps() override
  {
    PageBeginSweeps();
    LastYield = emscripten_get_now();
  }

  // Iterate asks about once a millisecond of native sweeps, which here is
  // far longer: the page gets its turn by the clock instead.
  bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) override
  {
    if (emscripten_get_now() - LastYield < YieldInterval)
      return true;
    const bool Stop = PageYield(SweepCount, MaxIterations) != 0;
    LastYield = emscripten_get_now();
    return !Stop;
  }

  void EndSweeps() override { PageEndSweeps(); }

private:
  double LastYield = 0;
};

void ShowErrorBox(const std::string& Message)
{
  PageShowErrorBox(ApplicationTitle, ErrorBoxText(Message).c_str());
}

// The answers of the page's last run, as typed or read: what "Salvar
// respostas" saves.
std::vector<std::string> LastAnswers;

// One run, answered by File, or by the input dialog where File is null; an
// error that ends it is shown in the error box.
void Execute(TAnswerFile* File)
{
  TWebPlatform Platform;
  try {
    ExecuteRun(Platform, File, LastAnswers);
  } catch (const Exception& Error) {
    ShowErrorBox(Error.Message());
  } catch (const std::exception& Error) {
    ShowErrorBox(Error.what());
  }
  PageAnswersKept(int(LastAnswers.size()));
}

}  // namespace

// The page calls each of these asynchronously and takes no other input
// until it returns.

// "Executar": one run.
extern "C" EMSCRIPTEN_KEEPALIVE void Button2Click()
{
  Execute(nullptr);
}

// A run answered by the file the page was given ("Abrir respostas…", a
// drop, "Exemplos"): no dialog is shown for the answers it gives. A file
// that cannot be read, or is not an answer file, is refused with the error
// box before any line is appended.
extern "C" EMSCRIPTEN_KEEPALIVE void RunAnswerFile()
{
  // Step 1: the file's bytes, up to one past the most an answer file holds.
  int Size = 0;
  int Failed = 0;
  char* Bytes = PageReadAnswerFile(int(MaxAnswerFileSize) + 1, &Size, &Failed);
  std::string Read(Bytes, std::size_t(Size));
  std::free(Bytes);
  if (Failed != 0) {
    ShowErrorBox(EAnswerFileError::Unreadable(Read).Message());
    return;
  }
  // Step 2: its answers, or why it cannot give them.
  std::unique_ptr<TAnswerFile> File;
  try {
    File = std::make_unique<TAnswerFile>(std::move(Read));
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(Error.Message());
    return;
  }
  // Step 3: the run.
  Execute(File.get());
}

// "Salvar respostas": the answers of the last run as an answer file, which
// the page downloads; the error box when they cannot be one.
extern "C" EMSCRIPTEN_KEEPALIVE void SaveAnswers()
{
  std::string Text;
  try {
    Text = AnswerFileText(LastAnswers);
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(Error.Message());
    return;
  }
  PageSaveAnswerFile(Text.data(), int(Text.size()));
}
