// The run's platform operations in a web page: the modal input dialog, the
// line append into the text area, the decimal separator of the browser's
// language, the sweeps' progress box and the error box. The page's dialogs
// live in page.js; the run awaits them through ASYNCIFY, so ExecuteRun runs
// unchanged on the page's one thread.

#include <emscripten.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "Errors.h"
#include "Run.h"

namespace {

// The page's side of each operation (page.js, as Module.Page). Each text
// goes as its UTF-8 bytes and their count (Text.js), never cut at a NUL.

// The input dialog: caption, prompt and default; resolves to the text typed
// when confirmed, the default otherwise, in memory from malloc whose size
// goes to *Size.
EM_ASYNC_JS(char*, PageAskText,
            (const char* Caption, int CaptionSize, const char* Prompt, int PromptSize,
             const char* Default, int DefaultSize, int* Size),
            {
              const Text = await Module.Page.AskText(PageText(Caption, CaptionSize),
                                                     PageText(Prompt, PromptSize),
                                                     PageText(Default, DefaultSize));
              return PageNewText(Text, Size);
            });

EM_JS(void, PageAddLine, (const char* Text, int Size),
      { Module.Page.AddLine(PageText(Text, Size)); });

EM_JS(int, PageDecimalSeparator, (), { return Module.Page.DecimalSeparator(); });

EM_JS(void, PageBeginSweeps, (), { Module.Page.BeginSweeps(); });

// Lets the page repaint and take "Parar"; resolves to 1 when the user asked
// to stop the sweeps.
EM_ASYNC_JS(int, PageYield, (int SweepCount, int MaxIterations),
            { return await Module.Page.Yield(SweepCount, MaxIterations); });

EM_JS(void, PageEndSweeps, (), { Module.Page.EndSweeps(); });

EM_ASYNC_JS(void, PageShowErrorBox,
            (const char* Caption, int CaptionSize, const char* Text, int Size), {
              await Module.Page.ShowErrorBox(PageText(Caption, CaptionSize), PageText(Text, Size));
            });

// The program's file is jacobi.wasm: the title, as the window derives it
// from its executable's name (cut at the first ".", the first letter kept,
// the rest in lower case), is "Jacobi".
constexpr std::string_view ApplicationTitle = "Jacobi";

// A text's byte count as the page's side takes it (texts here are far below
// 2 GiB: a line, an answer of at most 255 characters, a message).
int TextSize(std::string_view Text)
{
  return int(Text.size());
}

// How often the sweeps give the page a turn: about once a frame.
constexpr double YieldInterval = 16;

class TWebPlatform : public TPlatform {
public:
  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    int Size = 0;
    char* Text = PageAskText(Caption.data(), TextSize(Caption), Prompt.data(), TextSize(Prompt),
                             Default.data(), TextSize(Default), &Size);
    std::string Result(Text, std::size_t(Size));
    std::free(Text);
    return Result;
  }

  void AddLine(std::string_view Text) override { PageAddLine(Text.data(), TextSize(Text)); }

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
  const std::string Text = ErrorBoxText(Message);
  PageShowErrorBox(ApplicationTitle.data(), TextSize(ApplicationTitle), Text.data(),
                   TextSize(Text));
}

}  // namespace

// "Executar": one run; an error that ends it is shown in the error box. The
// page calls it asynchronously and takes no other input until it returns.
extern "C" EMSCRIPTEN_KEEPALIVE void Button2Click()
{
  TWebPlatform Platform;
  try {
    ExecuteRun(Platform);
  } catch (const Exception& Error) {
    ShowErrorBox(Error.Message());
  } catch (const std::exception& Error) {
    ShowErrorBox(Error.what());
  }
}
