-- Pandoc filter for the modules' page in the Windows package: a link to another
-- file of the source tree (patch-format.md, ...) has nothing to point at beside
-- the page, so it becomes its plain text. Links to web pages and to headings of
-- the page itself stay.
function Link(link)
  local target = link.target
  if target:match("^#") or target:match("^%a[%w+.-]*:") then
    return nil
  end
  return link.content
end
