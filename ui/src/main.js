import './styles/main.css';

// The page's start-up; the pages and their routes join as they are built.
document.getElementById('app')?.setAttribute('data-ready', '1');
