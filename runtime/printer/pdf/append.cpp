// Appending pages with qpdf (pdf/append.h). qpdf reports damage by exceptions and would print its
// warnings over the screen: they are kept quiet and taken as the file being unusable.
#include "runtime/printer/pdf/append.h"

// qpdf 11 API without the old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace talvex::printer {

namespace {

constexpr const char* kNotOurs = "PDF NOT WRITTEN BY TALVEX";

void open(QPDF& pdf, const std::filesystem::path& file) {
  pdf.setSuppressWarnings(true);
  pdf.processFile(file.c_str());
}

bool written_by_us(QPDF& pdf) {
  QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
  if (!info.isDictionary()) return false;
  QPDFObjectHandle creator = info.getKey("/Creator");
  return creator.isString() && creator.getUTF8Value() == kPdfCreator;
}

}  // namespace

std::string append_refusal(const std::filesystem::path& file) {
  try {
    QPDF pdf;
    open(pdf, file);
    return written_by_us(pdf) ? "" : kNotOurs;
  } catch (const std::exception&) {
    return kNotOurs;
  }
}

std::string appended_pdf(const std::filesystem::path& base, std::string_view added, std::string& out) {
  try {
    QPDF pdf, more;
    open(pdf, base);
    if (!written_by_us(pdf)) return kNotOurs;
    more.setSuppressWarnings(true);
    more.processMemoryFile("added pages", added.data(), added.size());
    QPDFPageDocumentHelper pages(pdf);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(more).getAllPages()) pages.addPage(page, false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
    out.assign(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    return "";
  } catch (const std::exception&) {
    return "PDF IS DAMAGED";
  }
}

}  // namespace talvex::printer
