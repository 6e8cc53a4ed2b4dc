// Texts cross between the page and the run as UTF-8 with their length, so
// that a NUL is a character like any other; the browser's own encoder and
// decoder make a lone surrogate or a broken sequence U+FFFD. Included in
// jacobi.js, where the platform operations of Platform.cpp call them.
const PageDecoder = new TextDecoder('utf-8', {ignoreBOM: true});
const PageEncoder = new TextEncoder();

// The text of Size bytes at Pointer.
function PageText(Pointer, Size) {
  return PageDecoder.decode(HEAPU8.subarray(Pointer, Pointer + Size));
}

// Text as UTF-8 in memory from malloc (the run frees it), its byte count to
// the int at SizePointer.
function PageNewText(Text, SizePointer) {
  const Bytes = PageEncoder.encode(Text);
  const Pointer = _malloc(Math.max(Bytes.length, 1));
  HEAPU8.set(Bytes, Pointer);
  setValue(SizePointer, Bytes.length, 'i32');
  return Pointer;
}
