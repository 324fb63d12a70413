// Run by `mutool run` for text_test.cpp: a copy of a file with the annotations taken off its
// pages, so that pdftotext reads only the page content.
//   mutool run drop_annots.js FILE OUT [PASSWORD]
// Prints "dropped" after saving OUT (decrypted) when some page had annotations, else "none"
// and writes nothing.

var doc = new PDFDocument(scriptArgs[0]);
if (doc.needsPassword() && !doc.authenticatePassword(scriptArgs.length > 2 ? scriptArgs[2] : ""))
    throw new Error("wrong password");
var dropped = false;
var count = doc.countPages();
for (var i = 0; i < count; ++i) {
    var pageobj = doc.findPage(i);
    if (pageobj.get("Annots")) {
        pageobj.delete("Annots");
        dropped = true;
    }
}
if (dropped) {
    doc.save(scriptArgs[1], "decrypt");
    print("dropped");
} else {
    print("none");
}
