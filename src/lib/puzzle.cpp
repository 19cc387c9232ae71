#include "puzzle.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "gridtype.h"
#include "gzstream.h"
#include "problem.h"
#include "voxel.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

// Colour numbers live in the six colour bits of a voxel byte, and colour 0
// is the neutral colour.
constexpr size_t MAX_COLORS = 63;

uint32_t colorWord(unsigned char r, unsigned char g, unsigned char b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// The lowered voxel byte after colour col is removed; EMPTY cells carry no
// colour and are left to the caller.
voxel_type recolored(voxel_type v, unsigned int col) {
  const unsigned int c = v >> 2;
  if (c == col) return voxel_c::stateOf(v);
  if (c > col) return voxel_type(v - 4);
  return v;
}

// A copy of the shape that belongs to grid type gt: a shape copied by the
// grid type keeps the grid type of its original, which would leave a copied
// puzzle pointing into the puzzle it was copied from.
std::unique_ptr<voxel_c> copyOnGrid(const gridType_c& gt, const voxel_c& orig) {
  std::unique_ptr<voxel_c> s(gt.getVoxel(orig.getX(), orig.getY(), orig.getZ(), 0));
  s->copy(&orig);
  s->setHotspot(orig.getHx(), orig.getHy(), orig.getHz());
  s->setName(orig.getName());
  return s;
}

}  // namespace

puzzle_c::puzzle_c(gridType_c* g) : puzzle_c(std::unique_ptr<gridType_c>(g)) {}

puzzle_c::puzzle_c(std::unique_ptr<gridType_c> g) : gt(std::move(g)), commentPopup(false) {}

puzzle_c::puzzle_c(const puzzle_c* orig)
    : gt(std::make_unique<gridType_c>(*orig->gt)), comment(orig->comment), commentPopup(orig->commentPopup) {
  for (const auto& s : orig->shapes) shapes.push_back(copyOnGrid(*gt, *s));
  for (const auto& p : orig->problems) problems.push_back(std::make_unique<problem_c>(p.get(), *this));
  colors = orig->colors;
}

puzzle_c::~puzzle_c() {
  // problems go before the shapes they name, last first; the grid type
  // that the shapes point to is a member and goes last
  while (!problems.empty()) problems.pop_back();
  while (!shapes.empty()) shapes.pop_back();
}

// ---------------------------------------------------------------- colours

unsigned int puzzle_c::addColor(unsigned char r, unsigned char g, unsigned char b) {
  zx_assert(colors.size() < 63);
  colors.push_back(colorWord(r, g, b));
  return static_cast<unsigned int>(colors.size() - 1);
}

void puzzle_c::removeColor(unsigned int col) {
  zx_assert(col >= 1 && col <= colors.size());
  recolorShapes(col);
  renumberColorPairs(col);
  colors.erase(colors.begin() + (col - 1));
}

void puzzle_c::recolorShapes(unsigned int col) {
  for (const auto& shape : shapes) {
    for (unsigned int i = 0; i < shape->getXYZ(); i++) {
      const voxel_type v = shape->get(i);
      if (voxel_c::stateOf(v) == voxel_c::EMPTY) continue;
      const voxel_type n = recolored(v, col);
      if (n == v) continue;
      unsigned int x, y, z;
      shape->indexToXYZ(i, &x, &y, &z);
      // set recalculates the bounding box and forgets the symmetry group
      shape->set(x, y, z, n);
    }
  }
}

void puzzle_c::renumberColorPairs(unsigned int col) {
  const unsigned int n = colorNumber();
  for (const auto& prob : problems) {
    for (unsigned int r = 0; r <= n; r++) {
      prob->disallowPlacement(col, r);
      prob->disallowPlacement(r, col);
    }
    for (unsigned int pc = col + 1; pc <= n; pc++)
      for (unsigned int r = 0; r <= n; r++)
        if (prob->placementAllowed(pc, r)) {
          prob->disallowPlacement(pc, r);
          prob->allowPlacement(pc - 1, r);
        }
    for (unsigned int r = col + 1; r <= n; r++)
      for (unsigned int pc = 0; pc <= n; pc++)
        if (prob->placementAllowed(pc, r)) {
          prob->disallowPlacement(pc, r);
          prob->allowPlacement(pc, r - 1);
        }
  }
}

void puzzle_c::changeColor(unsigned int idx, unsigned char r, unsigned char g, unsigned char b) {
  zx_assert(idx < colors.size());
  colors[idx] = colorWord(r, g, b);
}

void puzzle_c::getColor(unsigned int idx, unsigned char* r, unsigned char* g, unsigned char* b) const {
  zx_assert(idx < colors.size());
  *r = colors[idx] & 0xFF;
  *g = (colors[idx] >> 8) & 0xFF;
  *b = (colors[idx] >> 16) & 0xFF;
}

void puzzle_c::adoptColors(std::vector<uint32_t> colorTable) { colors = std::move(colorTable); }

// ----------------------------------------------------------------- shapes

unsigned int puzzle_c::addShape(unsigned int sx, unsigned int sy, unsigned int sz) {
  return addShape(std::unique_ptr<voxel_c>(gt->getVoxel(sx, sy, sz, 0)));
}

unsigned int puzzle_c::addShape(std::unique_ptr<voxel_c> p) {
  zx_assert(gt->getType() == p->getGridType()->getType());
  shapes.push_back(std::move(p));
  return static_cast<unsigned int>(shapes.size() - 1);
}

unsigned int puzzle_c::addShape(voxel_c* p) { return addShape(std::unique_ptr<voxel_c>(p)); }

void puzzle_c::removeShape(unsigned int idx) {
  zx_assert(idx < shapes.size());
  for (const auto& prob : problems) prob->removeShape(static_cast<unsigned short>(idx));
  shapes.erase(shapes.begin() + idx);
}

void puzzle_c::exchangeShapes(unsigned int s1, unsigned int s2) {
  zx_assert(s1 < shapes.size());
  zx_assert(s2 < shapes.size());
  std::swap(shapes[s1], shapes[s2]);
  for (const auto& prob : problems) prob->exchangeShapes(s1, s2);
}

void puzzle_c::adoptShapes(std::vector<std::unique_ptr<voxel_c>> newShapes) { shapes = std::move(newShapes); }

// --------------------------------------------------------------- problems

unsigned int puzzle_c::addProblem() {
  problems.push_back(std::make_unique<problem_c>(*this));
  return static_cast<unsigned int>(problems.size() - 1);
}

unsigned int puzzle_c::addProblem(const problem_c* prob) {
  problems.push_back(std::make_unique<problem_c>(prob, *this));
  return static_cast<unsigned int>(problems.size() - 1);
}

void puzzle_c::removeProblem(unsigned int idx) {
  zx_assert(idx < problems.size());
  problems.erase(problems.begin() + idx);
}

void puzzle_c::exchangeProblems(unsigned int p1, unsigned int p2) {
  zx_assert(p1 < problems.size());
  zx_assert(p2 < problems.size());
  std::swap(problems[p1], problems[p2]);
}

// ------------------------------------------------------------ puzzle file

std::unique_ptr<puzzle_c> puzzle_c::load(const std::filesystem::path& path) {
  std::unique_ptr<std::istream> in = openGzFile(path);
  if (!in || !in->good()) throw std::runtime_error("Could not open puzzle file: " + path.string());
  xmlParser_c pars(*in);
  return std::make_unique<puzzle_c>(pars);
}

namespace {

namespace fs = std::filesystem;

// Writes the document gzip-compressed into `file` and closes it; errors
// name `shown`, the path the caller gave.
void writeCompressed(const fs::path& file, std::string_view document, const fs::path& shown) {
  ogzstream out(file.c_str(), std::ios::out);
  if (!out.good()) throw std::runtime_error("Could not open puzzle file for writing: " + shown.string());
  out << document;
  // a full disk or a failed close must not pass for a saved file
  try {
    out.closeOrThrow();
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("Could not write puzzle file: " + shown.string() + " (" + e.what() + ")");
  }
}

// A new empty file beside `target`, with the mode a new file gets; empty
// when none can be created there.
fs::path createSibling(const fs::path& target) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; attempt++) {
    fs::path name = target;
    name += "." + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// Whether the file's data has reached the disk.
bool synced(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::fsync(fd) == 0;
  return ::close(fd) == 0 && done;
}

// Writes the document into a new file beside the target and renames it
// over the target only once it is complete, so that a failing write leaves
// the old file as it was.
void replaceFile(const fs::path& target, std::string_view document, const fs::path& shown) {
  const fs::path written = createSibling(target);
  if (written.empty()) throw std::runtime_error("Could not open puzzle file for writing: " + shown.string());
  try {
    writeCompressed(written, document, shown);
    std::error_code error;
    const fs::file_status old = fs::status(target, error);
    if (fs::is_regular_file(old)) fs::permissions(written, old.permissions(), error);
    if (!synced(written)) throw std::runtime_error("Could not write puzzle file: " + shown.string() + " (sync failed)");
    fs::rename(written, target, error);
    if (error)
      throw std::runtime_error("Could not write puzzle file: " + shown.string() + " (" + error.message() + ")");
  } catch (...) {
    std::error_code ignored;
    fs::remove(written, ignored);
    throw;
  }
}

}  // namespace

void puzzle_c::save(const std::filesystem::path& path) const {
  // The document is written to memory first, so that a writer check failing
  // half way touches no file.
  std::ostringstream document;
  {
    xmlWriter_c xml(document);
    save(xml);
  }
  // A link stays a link to the saved file.
  std::error_code error;
  fs::path target = fs::canonical(path, error);
  if (error) target = path;
  // A device or a pipe cannot be replaced; it is written as it is.
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status))
    writeCompressed(target, document.view(), path);
  else
    replaceFile(target, document.view(), path);
}

void puzzle_c::save(xmlWriter_c& xml) const {
  xml.newTag("puzzle");
  xml.newAttrib("version", std::string("2"));

  gt->save(xml);

  xml.newTag("colors");
  for (uint32_t c : colors) {
    xml.newTag("color");
    xml.newAttrib("red", static_cast<unsigned long>(c & 0xFF));
    xml.newAttrib("green", static_cast<unsigned long>((c >> 8) & 0xFF));
    xml.newAttrib("blue", static_cast<unsigned long>((c >> 16) & 0xFF));
    xml.endTag("color");
  }
  xml.endTag("colors");

  xml.newTag("shapes");
  for (const auto& s : shapes) s->save(xml);
  xml.endTag("shapes");

  xml.newTag("problems");
  for (const auto& p : problems) p->save(xml);
  xml.endTag("problems");

  xml.newTag("comment");
  if (!comment.empty()) {
    if (commentPopup) xml.newAttrib("popup", std::string());
    xml.addContent(comment);
  }
  xml.endTag("comment");

  xml.endTag("puzzle");
}

puzzle_c::puzzle_c(xmlParser_c& pars) : commentPopup(false) {
  pars.nextTag();
  pars.require(xmlParser_c::START_TAG, "puzzle");

  const std::string version = pars.getAttributeValue("version");
  if (version.empty()) pars.exception("puzzle node must have a 'version' attribute");
  const int32_t v = readDecimal(version);
  if (v != 1 && v != 2) pars.exception("can only load files of version 1 and 2");

  readRoot(pars);
}

void puzzle_c::readRoot(xmlParser_c& pars) {
  while (pars.nextTag() != xmlParser_c::END_TAG) {
    pars.require(xmlParser_c::START_TAG, "");
    const std::string element = pars.getName();
    if (element == "gridType") {
      if (gt) pars.exception("only one gridtype can be defined, and it must be before the first shape");
      gt = std::make_unique<gridType_c>(pars);
    } else if (element == "colors") {
      readColors(pars);
    } else if (element == "shapes") {
      readShapes(pars);
    } else if (element == "problems") {
      readProblems(pars);
    } else if (element == "comment") {
      readComment(pars);
    } else {
      pars.skipSubTree();
    }
    pars.require(xmlParser_c::END_TAG, "");
  }
  requireGridType(pars);
  pars.require(xmlParser_c::END_TAG, "puzzle");
}

void puzzle_c::readColors(xmlParser_c& pars) {
  while (pars.nextTag() == xmlParser_c::START_TAG) {
    if (pars.getName() == "color") {
      // the table of voxel colours cannot hold more; a bigger one would only
      // make every colour rule table grow with its square
      if (colors.size() >= MAX_COLORS) pars.exception("a puzzle can not have more than 63 colors");
      colors.push_back(colorWord(readDecimal(pars.getAttributeValue("red")) & 0xFF,
                                 readDecimal(pars.getAttributeValue("green")) & 0xFF,
                                 readDecimal(pars.getAttributeValue("blue")) & 0xFF));
    }
    pars.skipSubTree();
  }
  pars.require(xmlParser_c::END_TAG, "colors");
}

void puzzle_c::readShapes(xmlParser_c& pars) {
  if (!gt) gt = std::make_unique<gridType_c>();
  while (pars.nextTag() == xmlParser_c::START_TAG) {
    if (pars.getName() == "voxel") {
      std::unique_ptr<voxel_c> shape(gt->getVoxel(pars));
      shapes.push_back(std::move(shape));
      pars.require(xmlParser_c::END_TAG, "voxel");
    } else {
      pars.skipSubTree();
    }
  }
  pars.require(xmlParser_c::END_TAG, "shapes");
}

void puzzle_c::readProblems(xmlParser_c& pars) {
  requireGridType(pars);
  int event;
  while ((event = pars.nextTag()) == xmlParser_c::START_TAG) {
    if (pars.getName() == "problem") {
      problems.push_back(std::make_unique<problem_c>(*this, pars));
      pars.require(xmlParser_c::END_TAG, "problem");
    } else {
      pars.skipSubTree();
    }
  }
  if (event != xmlParser_c::END_TAG) pars.exception("a new tag required, but something else found");
  pars.require(xmlParser_c::END_TAG, "problems");
}

void puzzle_c::readComment(xmlParser_c& pars) {
  for (int i = 0; i < pars.getAttributeCount(); i++)
    if (pars.getAttributeName(i) == "popup") commentPopup = true;
  if (pars.next() == xmlParser_c::TEXT) {
    comment = pars.getText();
    pars.next();
  }
  pars.require(xmlParser_c::END_TAG, "comment");
}

void puzzle_c::requireGridType(xmlParser_c& pars) const {
  if (!gt) pars.exception("the puzzle has no grid type");
}
