// Texts cross between the page and the run as UTF-8 with their length, so
// that a NUL is a character like any other; the browser's own encoder and
// decoder make a lone surrogate or a broken sequence U+FFFD. Included in
// jacobi.js, where the platform operations of Platform.cpp call them.
const pageDecoder = new TextDecoder('utf-8', {ignoreBOM: true});
const pageEncoder = new TextEncoder();

// The text of size bytes at pointer.
function pageText(pointer, size) {
  return pageDecoder.decode(HEAPU8.subarray(pointer, pointer + size));
}

// text as UTF-8 in memory from malloc (the run frees it), its byte count to
// the int at sizePointer.
function pageNewText(text, sizePointer) {
  const bytes = pageEncoder.encode(text);
  const pointer = _malloc(Math.max(bytes.length, 1));
  HEAPU8.set(bytes, pointer);
  setValue(sizePointer, bytes.length, 'i32');
  return pointer;
}
