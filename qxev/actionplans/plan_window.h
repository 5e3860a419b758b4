#pragma once
// The window of the plans list and of its consultation: the evaluation is chosen in it (typed,
// or picked in a selector of evaluations), or fixed by the caller together with an employee;
// the consultation may choose first whether open, closed or all evaluations are offered.
#include <string>

#include "platform/classes/procedure_id.h"
#include "platform/classes/window_manager.h"
#include "qxev/actionplans/plan_lists.h"

namespace qxev {

class PlansWindow : public platform::WindowManager {
 public:
  // `employee` blank: the user chooses the evaluation, and every plan of it is listed.
  // Otherwise the caller's evaluation stays and only the employee's plans are listed.
  // `query_type` offers the choice of open, closed or all evaluations (the consultation).
  PlansWindow(platform::ProcedureId procedure, bool maintenance, std::string employee,
              bool query_type);

  const std::string& employee() const { return employee_; }
  PlanLists& lists() { return lists_; }
  PlanDetails& details() { return details_; }
  // The lists read again, with what they show beside their own columns.
  void refresh_lists();

  void Display() override;

 private:
  enum class Kind { kOpen, kClosed, kAll };
  Kind kind() const;
  // Whether the code is an evaluation that the query type offers.
  bool offered(const std::string& code) const;
  // The selector of the query type's evaluations, primed with the chosen code; true when it
  // completed with an evaluation, which becomes the chosen one.
  bool choose_in_selector();
  void evaluation_accepted();
  void query_type_changed();

  std::string employee_;
  std::string query_type_;  // "Abiertas", "Cerradas", "Todas", or blank when not offered
  // The evaluation the lists show: the chosen one, blank while a code typed is not confirmed.
  std::string listed_;
  PlanDetails details_;
  PlanLists lists_;
  int open_selector_ = -1, closed_selector_ = -1, all_selector_ = -1;
};

}  // namespace qxev
