// Run by `mutool run` for move_corpus_test.cpp: a copy of a file whose first page keeps its
// annotations and loses its content, so that a drawing of it shows the annotations alone.
//   mutool run annots_only.js FILE OUT
// Prints "emptied" after saving OUT when page 1 has annotations, else "none" and writes nothing.

var doc = new PDFDocument(scriptArgs[0]);
var pageobj = doc.findPage(0);
var annots = pageobj.get("Annots");
if (annots && annots.isArray() && annots.length > 0) {
    pageobj.put("Contents", doc.addStream("", {}));
    doc.save(scriptArgs[1], "decrypt");
    print("emptied");
} else {
    print("none");
}
