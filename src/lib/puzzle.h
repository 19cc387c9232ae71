#ifndef ZARVIX_PUZZLE_H
#define ZARVIX_PUZZLE_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assertion.h"

class gridType_c;
class problem_c;
class voxel_c;
class xmlParser_c;
class xmlWriter_c;

/* The puzzle document: a grid type, the shapes drawn on it, the problems
 * posed with them, a colour table and the author's comment.
 *
 * Colour numbers in shapes and problems run from 1 to colorNumber(), colour
 * number k being table entry k - 1; 0 is the neutral colour.
 */
class puzzle_c {
public:
  explicit puzzle_c(gridType_c* g);
  explicit puzzle_c(std::unique_ptr<gridType_c> g);
  /* Deep copy with a grid type of its own. */
  explicit puzzle_c(const puzzle_c* orig);
  /* Reads a whole puzzle file document. */
  explicit puzzle_c(xmlParser_c& pars);
  ~puzzle_c();

  puzzle_c(const puzzle_c&) = delete;
  puzzle_c& operator=(const puzzle_c&) = delete;

  /* Loads a gzip compressed or plain puzzle file. */
  static std::unique_ptr<puzzle_c> load(const std::filesystem::path& path);
  /* Writes the puzzle gzip compressed; a failure throws std::runtime_error. */
  void save(const std::filesystem::path& path) const;
  void save(xmlWriter_c& xml) const;

  const voxel_c* getShape(unsigned int idx) const {
    zx_assert(idx < shapes.size());
    return shapes[idx].get();
  }
  voxel_c* getShape(unsigned int idx) {
    zx_assert(idx < shapes.size());
    return shapes[idx].get();
  }
  unsigned int getNumberOfShapes() const { return static_cast<unsigned int>(shapes.size()); }

  const problem_c* getProblem(unsigned int p) const {
    zx_assert(p < problems.size());
    return problems[p].get();
  }
  problem_c* getProblem(unsigned int p) {
    zx_assert(p < problems.size());
    return problems[p].get();
  }
  unsigned int getNumberOfProblems() const { return static_cast<unsigned int>(problems.size()); }

  unsigned int colorNumber() const { return static_cast<unsigned int>(colors.size()); }
  gridType_c* getGridType() const { return gt.get(); }

  const std::string& getComment() const { return comment; }
  void setComment(const std::string& c) { comment = c; }
  bool getCommentPopup() const { return commentPopup; }
  void setCommentPopup(bool p) { commentPopup = p; }

  // colours; addColor, changeColor and getColor take the table position,
  // removeColor the colour number
  unsigned int addColor(unsigned char r, unsigned char g, unsigned char b);
  void removeColor(unsigned int col);
  void changeColor(unsigned int idx, unsigned char r, unsigned char g, unsigned char b);
  void getColor(unsigned int idx, unsigned char* r, unsigned char* g, unsigned char* b) const;
  void adoptColors(std::vector<uint32_t> colorTable);

  // shapes
  unsigned int addShape(unsigned int sx, unsigned int sy, unsigned int sz);
  unsigned int addShape(std::unique_ptr<voxel_c> p);
  unsigned int addShape(voxel_c* p);
  void removeShape(unsigned int idx);
  void exchangeShapes(unsigned int s1, unsigned int s2);
  void adoptShapes(std::vector<std::unique_ptr<voxel_c>> newShapes);

  // problems
  unsigned int addProblem();
  unsigned int addProblem(const problem_c* prob);
  void removeProblem(unsigned int idx);
  void exchangeProblems(unsigned int p1, unsigned int p2);

private:
  void readRoot(xmlParser_c& pars);
  void readColors(xmlParser_c& pars);
  void readShapes(xmlParser_c& pars);
  void readProblems(xmlParser_c& pars);
  void readComment(xmlParser_c& pars);
  void requireGridType(xmlParser_c& pars) const;
  void recolorShapes(unsigned int col);
  void renumberColorPairs(unsigned int col);

  std::unique_ptr<gridType_c> gt;
  std::vector<std::unique_ptr<voxel_c>> shapes;
  std::vector<std::unique_ptr<problem_c>> problems;
  std::vector<uint32_t> colors;
  std::string comment;
  bool commentPopup;
};

#endif
