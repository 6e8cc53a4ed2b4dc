# Writes Output, the module examples.js: the texts of the example answer
# files Files, by the name of each file without its extension, for the
# page's "Exemplos" (answers.js imports them). Run as cmake -DOutput=... "-DFiles=a;b" -P this file.
set(Script "// The example answer files, by name: made from web/examples/ by EmbedExamples.cmake.\n")
string(APPEND Script "\nexport const examples = {\n")
foreach(File IN LISTS Files)
  get_filename_component(Name "${File}" NAME_WE)
  file(READ "${File}" Text)
  # A JavaScript string literal in apostrophes.
  string(REPLACE "\\" "\\\\" Text "${Text}")
  string(REPLACE "'" "\\'" Text "${Text}")
  string(REPLACE "\r" "\\r" Text "${Text}")
  string(REPLACE "\n" "\\n" Text "${Text}")
  string(APPEND Script "  '${Name}': '${Text}',\n")
endforeach()
string(APPEND Script "};\n")
file(WRITE "${Output}" "${Script}")
