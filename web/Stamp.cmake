# Writes the service worker for the page built in Dir: Template with
# {/* @JACOBI_BUILD@ */} replaced by the build, the SHA-256 of each of the page's
# files (every file in Dir but the service worker) and, as its id, the
# first 16 digits of the SHA-256 of that list. A new build is thus a new
# service worker, and the browser checks each file it keeps against it.
#   cmake -DDir=<page> -DTemplate=<web/service-worker.js> -P Stamp.cmake
file(GLOB_RECURSE Files RELATIVE ${Dir} ${Dir}/*)
list(REMOVE_ITEM Files service-worker.js)
list(SORT Files)
set(Entries "")
set(Listing "")
foreach(File ${Files})
  file(SHA256 ${Dir}/${File} Hash)
  list(APPEND Entries "\"${File}\": \"${Hash}\"")
  string(APPEND Listing "${Hash}  ${File}\n")
endforeach()
string(SHA256 Id "${Listing}")
string(SUBSTRING ${Id} 0 16 Id)
list(JOIN Entries ", " Entries)
file(READ ${Template} Script)
string(REPLACE "{/* @JACOBI_BUILD@ */}" "{\"id\": \"${Id}\", \"files\": {${Entries}}}" Script "${Script}")
# Written only when it changed, so that an unchanged build stays the same
# service worker.
file(WRITE ${Dir}/service-worker.js.new "${Script}")
file(COPY_FILE ${Dir}/service-worker.js.new ${Dir}/service-worker.js ONLY_IF_DIFFERENT)
file(REMOVE ${Dir}/service-worker.js.new)
