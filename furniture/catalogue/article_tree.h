// The article tree of the project's parametric objects in the catalogue
// database: one TTreeArticles row per described object of a top object's
// tree (selected by the top object's UnicID), with its parameter lines in
// TTreeArticleParams and its attributes in TTreeArticleAttrs. The command
// "tobjservice" writes and clears the tree, saves the descriptions of an
// object's parts to a text file and removes chosen parts from their objects.
// Every statement takes its names, values and paths as bound values.
#pragma once

#include <cstdint>
#include <vector>

struct ENT_HEADER;
class CADODataBase;

// What one top object's write carries.
struct ArticleTreeContext {
  std::int32_t article_code = 0;
  std::int32_t set_code = 0;  // 0: none
  std::int32_t unic_id = 0;
  std::int32_t visited = 0, params = 0, attrs = 0;
  int write_params = 1, write_attrs = 1;
  int mode = 0;                     // 0 every object, 1 chosen ones, 2 chosen ones with their trees
  ENT_HEADER* opened_by = nullptr;  // the chosen object whose tree a mode-2 write is in
  std::vector<ENT_HEADER*> chosen;
};

// The catalogue connection the tree is written to (the engine's); null when none.
CADODataBase* article_tree_db();

// Deletes every article row (their parameters and attributes go with them)
// and tells the three counts; 3, or 0.
int ClearArticleTree();
// Rebuilds the rows of one top object: 3, 0 on failure (rows written before a
// malformed description stay), 2 when it has no Article or UnicID.
int WriteArticleTree(ENT_HEADER* object, ArticleTreeContext* context);
// chosen 0: asks for the objects; 1: the roots of the chosen objects of the
// service (ChooseByProductCodes, ChooseByParameterValue). The last result.
int RebuildArticleTree(int chosen);
// The pick resolver of the tree command: the furniture root of the picked
// part when it has an article, else the first owner up the chain with one;
// null for anything without an article (the room among them).
ENT_HEADER* ArticleTreePickRoot(ENT_HEADER* part);
int ChooseByProductCodes();
int ChooseByParameterValue();
int SaveTObjDescriptions();
// Detaches the chosen parts from their objects in one undo step; 3, or 0.
int RemoveChosenParts(ArticleTreeContext* context);
// Command 7065.
int TObjServiceCommand();

// The objects the choosers picked (the service's state); cleared by the command.
std::vector<ENT_HEADER*>& article_tree_chosen();
