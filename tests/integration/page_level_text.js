// Run by `mutool run` for edit_oracle_test.cpp: a copy of a file whose first page keeps only the
// text of its own content: the annotations and the form XObjects (its own or those it inherits
// from the page tree) are taken off it, so that pdftotext reads what the editor's runs of the page
// hold. The page's box is widened as well: pdftotext leaves out characters beyond the crop box,
// which the runs keep (a line running off the page is one run).
//   mutool run page_level_text.js FILE OUT [PASSWORD]
// Prints "written" after saving OUT (decrypted).

var doc = new PDFDocument(scriptArgs[0]);
if (doc.needsPassword() && !doc.authenticatePassword(scriptArgs.length > 2 ? scriptArgs[2] : ""))
    throw new Error("wrong password");
var page = doc.findPage(0);
if (page.get("Annots")) page.delete("Annots");
var everything = [-100000, -100000, 100000, 100000];
page.put("MediaBox", everything);
page.put("CropBox", everything);
// A page without resources of its own uses those of the nearest page-tree node above it that has
// them: their forms are the page's forms too.
var resources = page.get("Resources");
for (var node = page.get("Parent"), depth = 0; !resources && node && node.isDictionary() && depth < 64; ++depth) {
    resources = node.get("Resources");
    node = node.get("Parent");
}
var xobjects = resources && resources.isDictionary() ? resources.get("XObject") : null;
if (xobjects && xobjects.isDictionary()) {
    var forms = [];
    xobjects.forEach(function (a, b) {
        var name = typeof a === "string" ? a : b;
        var xobj = typeof a === "string" ? b : a;
        if (xobj && xobj.isStream() && String(xobj.get("Subtype")).replace("/", "") === "Form") forms.push(name);
    });
    for (var i = 0; i < forms.length; ++i) xobjects.delete(forms[i]);
}
doc.save(scriptArgs[1], "decrypt");
print("written");
